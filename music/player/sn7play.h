/* sn7play: an sn7 stream player for the Master System's sound generator:
 * music, and one sound effect at a time over it.
 *
 * Link sn7play.rel (sdasz80 -o sn7play.rel sn7play.s) into your program
 * and call sn7_frame once a frame, from the frame interrupt or right after
 * waiting for it. The player keeps its state in RAM (areas _DATA and
 * _INITIALIZED, whose start values SDCC's start-up code copies from
 * _INITIALIZER as for C's initialised globals) and writes only to the PSG
 * port 0x7F (and, for banked music, the mapper register 0xFFFF).
 *
 * Stream: a 16-bit little-endian loop word (offset from byte 0; 0 = no
 * loop), then codes: 0x00-0x3F and 0x80-0xFF go to the PSG in order; 0x40 + k
 * ends the frame and the next k frames read nothing (it lasts k + 1
 * frames); the end code 0x60 goes on at the loop word's offset in the same
 * frame, or, with no loop, silences all four channels and stops.
 *
 * Every call that takes a stream also plays its compressed form (sn7z,
 * what tunepress writes to a .sn7z file), told by its first two bytes
 * 0x01 0x00; see music/README.md. No stream may lie below 0x0100.
 *
 * sn7play-music.rel is the music-only build (sn7play.s assembled with
 * SN7_EFFECTS = 0): smaller and faster, with no effects, attenuation or
 * pause. Its sn7_sfx_*, sn7_attenuation, sn7_pause and sn7_resume are
 * absent: a program that calls them does not link. Define SN7_MUSIC_ONLY
 * before including this header (or -DSN7_MUSIC_ONLY) to have them left
 * undeclared too, so that the compiler names such a call.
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

/* Silences the music's channels and stops the music: at once, or, while
 * an effect plays, in the next sn7_frame. An effect plays on. */
void sn7_stop(void) SN7_CALL;

/* Once a frame: what the calls since the last frame asked for, the music's
 * frame (its writes, or a frame of a wait), then the effect's (music only:
 * the music's frame). */
void sn7_frame(void) SN7_CALL;

/* 1 while the music plays (a looping tune always), 0 once it has ended or
 * was stopped. */
unsigned char sn7_playing(void) SN7_CALL;

#ifndef SN7_MUSIC_ONLY
/* Starts an effect (an sn7 stream, read where it lies) on the next
 * sn7_frame, in place of the one playing, unless that one has a higher
 * priority: then nothing changes and it returns 0; else 1. The effect
 * takes each channel it writes, from the first write on, until it ends or
 * is stopped; then the music's own settings of those channels come back. */
unsigned char sn7_sfx_play(const void *effect, unsigned char priority) SN7_CALL;

/* Stops the effect; the next sn7_frame gives its channels back. */
void sn7_sfx_stop(void) SN7_CALL;

/* 1 from sn7_sfx_play until the effect ends or is stopped, else 0. */
unsigned char sn7_sfx_playing(void) SN7_CALL;

/* Plays every volume of the music n steps quieter (0-15, 15 silent) from
 * the next sn7_frame on, its channels' current volumes included; effects
 * keep theirs. Rising n a step every few frames fades the music out. */
void sn7_attenuation(unsigned char n) SN7_CALL;

/* From the next sn7_frame: the music's channels (those no effect holds)
 * silent and the music held where it is; sn7_resume gives them their
 * volumes back and the music reads on. Effects play on meanwhile. */
void sn7_pause(void) SN7_CALL;
void sn7_resume(void) SN7_CALL;
#endif

#endif
