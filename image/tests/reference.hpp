// Expected output worked out the plain way, pixel by pixel and bit by bit,
// for comparison with what tilecut writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bmptest {

// Pattern file for a width x height picture (indices top row first) with
// the given band heights; the last height repeats and the last band is cut
// at the bottom of the picture. No heights means 8.
std::string expectedPatterns(int32_t width, int32_t height,
                             const std::vector<uint8_t>& indices,
                             std::vector<int64_t> bands);

// Master System colour byte of a 0xRRGGBB colour.
uint8_t smsColor(uint32_t rgb);

// Palette file for 256 colours 0xRRGGBB: up to the first group of 16 that
// all convert to 0.
std::string expectedPalette(const std::vector<uint32_t>& colors);

// The 32 bytes of an 8x8 tile filled with one colour index.
std::string solidTile(unsigned index);

}  // namespace bmptest
