/* sn7play: an sn7 stream player for the Master System's sound generator.
 *
 * Link sn7play.rel (sdasz80 -o sn7play.rel sn7play.s) into your program
 * and call sn7_frame once a frame, from the frame interrupt or right after
 * waiting for it. The player keeps 8 bytes of RAM (area _DATA) and writes
 * only to the PSG port 0x7F.
 *
 * Stream: a 16-bit little-endian loop word (offset from byte 0; 0 = no
 * loop), then codes: 0x00-0x3F and 0x80-0xFF go to the PSG in order; 0x40 + k
 * ends the frame and the next k frames read nothing (it lasts k + 1
 * frames); the end code 0x60 goes on at the loop word's offset in the same
 * frame, or, with no loop, silences all four channels and stops.
 */
#ifndef SN7PLAY_H
#define SN7PLAY_H

/* The register calling convention the player is written for, whatever
 * --sdcccall the caller is built with. */
#ifdef __SDCC
#define SN7_CALL __sdcccall(1)
#else
#define SN7_CALL
#endif

/* Plays the stream where it lies (ROM in slots 0-1, RAM, or a slot 2 that
 * the game keeps paged in). Starts at offset 2 on the next sn7_frame. */
void sn7_play(const void *stream) SN7_CALL;

/* Plays a stream that starts at `address` (0x8000-0xBFFF) of `bank` paged
 * into slot 2 and may run on through the banks after it: past 0xBFFF the
 * player pages in the next bank and reads on at 0x8000. The loop may go
 * back to an earlier bank. Each sn7_frame pages the stream's bank in while
 * it reads and then writes back the bank it found at 0xFFFF, so the game
 * keeps slot 2 for its own use between calls (it must have written the
 * mapper register at 0xFFFF at least once). */
void sn7_play_banked(unsigned char bank, const void *address) SN7_CALL;

/* Silences all four channels at once and stops. */
void sn7_stop(void) SN7_CALL;

/* Once a frame: plays the frame's writes, or counts down a wait. */
void sn7_frame(void) SN7_CALL;

/* 1 while a stream plays (a looping one always), 0 once it has ended or
 * was stopped. */
unsigned char sn7_playing(void) SN7_CALL;

#endif
