// The main program of the cartridge smsplay builds: start the tune, then
// one sn7_frame a frame, each effect started (priority 0) just before the
// sn7_frame of its frame. crt0.s enables the frame interrupt, which wakes
// the halt below and acknowledges the VDP. Built with SN7_MUSIC_ONLY for
// the music-only player, it starts no effects (smsplay's table stays empty).
#include "sn7play.h"

// Filled in by smsplay (crt0.s): bank 0 = the stream lies in slots 0-1.
extern const struct {
  unsigned char bank;
  const void *address;
} smsplay_tune;

// Filled in by smsplay (crt0.s): the effects, by frame, ended by 0xFFFF.
struct effect_start {
  unsigned int frame;
  const void *effect;
};
extern const struct effect_start *const smsplay_effects;

void main(void) {
#ifndef SN7_MUSIC_ONLY
  static const struct effect_start none = {0xFFFF, 0};
  const struct effect_start *next = smsplay_effects ? smsplay_effects : &none;
  unsigned int frame = 0;
#endif
  if (smsplay_tune.bank)
    sn7_play_banked(smsplay_tune.bank, smsplay_tune.address);
  else
    sn7_play(smsplay_tune.address);
  __asm__("ei");
  for (;;) {
    __asm__("halt");
#ifndef SN7_MUSIC_ONLY
    for (; next->frame == frame; ++next) sn7_sfx_play(next->effect, 0);
    sn7_frame();
    ++frame;
#else
    sn7_frame();
#endif
  }
}
