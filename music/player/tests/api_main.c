// The main program of a test cartridge for the rest of the player's calls:
// whenever the tune has ended (sn7_playing() is 0) it is started again on
// the next frame, until sn7_stop at the end of frame 299.
#include "sn7play.h"

extern const struct {
  unsigned char bank;
  const void *address;
} smsplay_tune;

static void start(void) {
  if (smsplay_tune.bank)
    sn7_play_banked(smsplay_tune.bank, smsplay_tune.address);
  else
    sn7_play(smsplay_tune.address);
}

void main(void) {
  unsigned int frame = 0;
  unsigned char stopped = 0;
  start();
  __asm__("ei");
  for (;;) {
    __asm__("halt");
    sn7_frame();
    if (++frame == 300) {
      sn7_stop();
      stopped = 1;
    } else if (!stopped && !sn7_playing()) {
      start();
    }
  }
}
