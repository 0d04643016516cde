// tilecut's palette file: one colour byte per colour-table entry, ending
// before the first group of 16 entries that all convert to 0; everything
// from that group on is left out.
#include "color.hpp"
#include "tilecut.hpp"

namespace {

// Converts all entries up to the first all-zero group; returns how many
// entries the palette file holds.
size_t convertPalette(const smsimage::Image& image, uint8_t* palette) {
  int32_t groupSum = 0;
  for (size_t n = 0; n < 256; ++n) {
    palette[n] = smsimage::colorByte(image, n);
    groupSum += palette[n];
    if (n % 16 == 15) {
      if (groupSum == 0) return n - 15;
      groupSum = 0;
    }
  }
  return 256;
}

}  // namespace

int32_t writePalette(const smsimage::Image& image, Output& output) {
  uint8_t palette[256];
  const size_t count = convertPalette(image, palette);
  return writeOutput(output, palette, count, "Cannot create palette file: %s\n",
                     "Cannot write to palette file: %s\n");
}
