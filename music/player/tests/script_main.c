// The main program of the test cartridge for the effect, fade and pause
// calls: after each sn7_frame it makes the calls that a script asks for in
// that frame. The test writes the script at 0x2000 (mixing_test.cpp):
//   0x2000  the music's bank (0: read where it lies), 0x2001 its address
//           (0: no music)
//   0x2003  events of 6 bytes, by frame: frame (16 bits; 0xFFFF ends the
//           list), call, value, address (16 bits)
// What sn7_sfx_play and the *_playing calls return is written to `note`,
// where the sn7tap plugin logs it.
#include "sn7play.h"

enum {
  CALL_PLAY = 1,
  CALL_STOP,
  CALL_SFX_PLAY,
  CALL_SFX_STOP,
  CALL_ATTENUATION,
  CALL_PAUSE,
  CALL_RESUME,
  CALL_NOTE_SFX_PLAYING,
  CALL_NOTE_PLAYING
};

struct event {
  unsigned int frame;
  unsigned char call;
  unsigned char value;
  const void *address;
};

#define SCRIPT ((const unsigned char *)0x2000)
#define EVENTS ((const struct event *)0x2003)

__at(0xDF00) volatile unsigned char note;

static void play_music(void) {
  const void *music = *(const void *const *)(SCRIPT + 1);
  if (!music) return;
  if (SCRIPT[0])
    sn7_play_banked(SCRIPT[0], music);
  else
    sn7_play(music);
}

static void call(const struct event *e) {
  switch (e->call) {
    case CALL_PLAY: play_music(); break;
    case CALL_STOP: sn7_stop(); break;
    case CALL_SFX_PLAY: note = 0x10 | sn7_sfx_play(e->address, e->value); break;
    case CALL_SFX_STOP: sn7_sfx_stop(); break;
    case CALL_ATTENUATION: sn7_attenuation(e->value); break;
    case CALL_PAUSE: sn7_pause(); break;
    case CALL_RESUME: sn7_resume(); break;
    case CALL_NOTE_SFX_PLAYING: note = 0x20 | sn7_sfx_playing(); break;
    case CALL_NOTE_PLAYING: note = 0x30 | sn7_playing(); break;
  }
}

void main(void) {
  const struct event *e = EVENTS;
  unsigned int frame = 0;
  play_music();
  __asm__("ei");
  for (;;) {
    __asm__("halt");
    sn7_frame();
    for (; e->frame == frame; ++e) call(e);
    ++frame;
  }
}
