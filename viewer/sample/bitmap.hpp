// 8-bit Windows bitmaps of the viewer's sample art.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sampleArt {

struct Rgb {
  std::uint8_t red, green, blue;
};

// An uncompressed, bottom-up, 8-bit bitmap of `indices` (width x height,
// top row first) with the 256-entry `colourTable`.
std::string bitmapFile(int width, int height, const std::vector<std::uint8_t>& indices,
                       const std::vector<Rgb>& colourTable);

// Colour `code` (00BBGGRR) as 8-bit channels whose top two bits are the
// code's, with bits below them from the pseudo-random `state`, which the
// console drops.
Rgb noisyColour(int code, std::uint32_t& state);

// Small fixed pseudo-random sequence, so the art is the same on every run.
std::uint32_t nextRandom(std::uint32_t& state);

}  // namespace sampleArt
