// The two consoles smsview shows pictures on, as the emulators know them.
#pragma once

#include "cartridge.hpp"
#include "map_part.hpp"

namespace smsview {

struct Machine {
  const char* system;           // MAME's system: needs no BIOS files
  const char* mednafenModule;
  int frameWidth, frameHeight;  // the visible area MAME draws, borders included
  int left, top;                // where the console's window begins in it
  int levels;                   // levels of a colour channel: 4 (2 bits) or 16 (4 bits)
  Window window;
  common::Region region;
};

// The Master System (MAME's Mark III: the same VDP mode 4, no BIOS), or the
// Game Gear, whose LCD shows the 160 x 144 window of the 256 x 192 screen.
const Machine& machineFor(bool gameGear);

}  // namespace smsview
