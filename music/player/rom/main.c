// The main program of the cartridge smsplay builds: start the tune, then
// one sn7_frame a frame. crt0.s enables the frame interrupt, which wakes
// the halt below and acknowledges the VDP.
#include "sn7play.h"

// Filled in by smsplay (crt0.s): bank 0 = the stream lies in slots 0-1.
extern const struct {
  unsigned char bank;
  const void *address;
} smsplay_tune;

void main(void) {
  if (smsplay_tune.bank)
    sn7_play_banked(smsplay_tune.bank, smsplay_tune.address);
  else
    sn7_play(smsplay_tune.address);
  __asm__("ei");
  for (;;) {
    __asm__("halt");
    sn7_frame();
  }
}
