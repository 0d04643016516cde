// Running the viewer's cartridge: headless in MAME for a screenshot, or in
// an emulator window. The emulator's own output goes to a log in a
// temporary folder, shown (its end) only when the run fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fault.hpp"
#include "machine.hpp"

namespace smsview {

// The screen as MAME drew it: 4 bytes a pixel, MAME's 32-bit 0xAARRGGBB
// words low byte first.
struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

// Runs the image headless in MAME with the smsshot plugin from
// `dataFolder`/mame until the picture is up, and gives the frame.
Fault screenshot(const Machine& machine, const std::string& dataFolder,
                 const std::vector<uint8_t>& rom, Frame& frame);

// Opens the image in a MAME window (or mednafen's, without MAME) and waits
// for it to be closed.
Fault openWindow(const Machine& machine, const std::vector<uint8_t>& rom);

}  // namespace smsview
