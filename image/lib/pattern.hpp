// Planar tile patterns for the Master System's video processor.
//
// Each run of 8 pixels in a row becomes 4 bytes, bit planes 0 to 3; in the
// byte of plane p, bit 7 holds bit p of the leftmost pixel and bit 0 that of
// the rightmost. Only the low 4 bits of a colour index count. An 8 x 8 tile
// is its 8 rows top first: 32 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "image.hpp"

namespace smsimage {

using Pattern = std::array<uint8_t, 32>;

// Eight neighbouring pixels, leftmost in the lowest byte.
inline uint64_t loadEightPixels(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap64(v);
#endif
  return v;
}

// The 4 plane bytes of the 8 pixels at `pixels`, written at `out`. Inline:
// it runs once per 8 pixels of every picture.
inline void encodeRow(const uint8_t* pixels, uint8_t* out) {
  constexpr uint64_t lowNibbles = 0x0F0F0F0F0F0F0F0FULL;
  constexpr uint64_t lowBits = 0x0101010101010101ULL;
  // Multiplying the eight 0/1 bytes by this gathers them into the top byte,
  // the byte of the leftmost pixel landing in bit 7.
  constexpr uint64_t gatherBits = 0x8040201008040201ULL;
  const uint64_t v = loadEightPixels(pixels) & lowNibbles;
  for (int plane = 0; plane < 4; ++plane) {
    out[plane] = uint8_t((((v >> plane) & lowBits) * gatherBits) >> 56);
  }
}

// The tile whose top-left pixel is at x, y (multiples of 8).
inline Pattern encodeTile(const Image& image, int32_t x, int32_t y) {
  Pattern tile;
  for (int32_t row = 0; row < 8; ++row) {
    encodeRow(rowFromTop(image, y + row) + x, tile.data() + 4 * row);
  }
  return tile;
}

}  // namespace smsimage
