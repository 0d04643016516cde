// Master System colour bytes: 00BBGGRR, the top two bits of each channel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image.hpp"

namespace smsimage {

// The colour byte of colour-table entry `n` (0 to 255) of the image.
inline uint8_t colorByte(const Image& image, size_t n) {
  const uint32_t blue = image.colorTable[4 * n];
  const uint32_t green = image.colorTable[4 * n + 1];
  const uint32_t red = image.colorTable[4 * n + 2];
  return uint8_t(((blue & 0xC0) >> 2) | ((green & 0xC0) >> 4) |
                 ((red & 0xC0) >> 6));
}

}  // namespace smsimage
