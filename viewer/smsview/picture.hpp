// The screenshot: the map's part of the console's window, cut out of
// MAME's frame, each pixel in the colour the console shows, and written as
// a PNG file with libpng.
#pragma once

#include <cstdint>
#include <vector>

#include "emulator.hpp"
#include "machine.hpp"
#include "map_part.hpp"

namespace smsview {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top first
};

// The part's cells of the window. Each channel is put back to the level
// the console gave it (MAME draws the Mark III's with its own non-linear
// levels) and spread over 0-255: 0, 85, 170, 255 for 2 bits, x 17 for 4.
Picture pictureOf(const Frame& frame, const Machine& machine, const MapPart& part);

// The PNG file of the picture (8-bit RGB); empty if libpng cannot make it.
std::vector<uint8_t> pngOf(const Picture& picture);

}  // namespace smsview
