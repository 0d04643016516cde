// Master System colour bytes from the bitmap's colour table: 00BBGGRR, the
// top two bits of each channel. The palette ends before the first group of
// 16 entries that all convert to 0; everything from that group on is left
// out.
#include "tilecut.hpp"

namespace {

uint8_t colorByte(const uint8_t* entry) {
  const uint32_t blue = entry[0], green = entry[1], red = entry[2];
  return uint8_t(((blue & 0xC0) >> 2) | ((green & 0xC0) >> 4) |
                 ((red & 0xC0) >> 6));
}

// Converts all entries up to the first all-zero group; returns how many
// entries the palette file holds.
size_t convertPalette() {
  int32_t groupSum = 0;
  for (size_t n = 0; n < 256; ++n) {
    palette[n] = colorByte(color + 4 * n);
    groupSum += palette[n];
    if (n % 16 == 15) {
      if (groupSum == 0) return n - 15;
      groupSum = 0;
    }
  }
  return 256;
}

}  // namespace

int32_t writePal() {
  return writeOutput(palette, convertPalette(), "Cannot create palette file: %s\n",
                     "Cannot write to palette file: %s\n");
}
