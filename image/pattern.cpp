// Planar tile patterns for the Master System's video processor.
//
// Each run of 8 pixels in a row becomes 4 bytes, bit planes 0 to 3; in the
// byte of plane p, bit 7 holds bit p of the leftmost pixel and bit 0 that of
// the rightmost. Only the low 4 bits of a colour index count. The rows are
// laid out band by band from the top, and within a band 8-pixel column by
// column from the left, each column's rows top first. A band that reaches
// below the image is cut at its bottom row.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tilecut.hpp"

namespace {

constexpr uint64_t lowNibbles = 0x0F0F0F0F0F0F0F0FULL;
constexpr uint64_t lowBits = 0x0101010101010101ULL;
// Multiplying the eight 0/1 bytes by this gathers them into the top byte,
// the byte of the leftmost pixel landing in bit 7.
constexpr uint64_t gatherBits = 0x8040201008040201ULL;

// Eight neighbouring pixels, leftmost in the lowest byte.
uint64_t loadGroup(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap64(v);
#endif
  return v;
}

void encodeGroup(const uint8_t* pixels, uint8_t* out) {
  const uint64_t v = loadGroup(pixels) & lowNibbles;
  for (int plane = 0; plane < 4; ++plane) {
    out[plane] = uint8_t((((v >> plane) & lowBits) * gatherBits) >> 56);
  }
}

// Row `y` counted from the top; `bmp` holds the bottom row first.
const uint8_t* rowFromTop(int64_t y) {
  const size_t width = size_t(bmpWidth);
  return bmp.data() + size_t(bmpHeight - 1 - y) * width;
}

// One band of `rows` rows starting at row `top`, written at `out`: column
// blocks of 4 * rows bytes, left to right.
void encodeBand(int64_t top, int64_t rows, uint8_t* out) {
  const size_t columns = size_t(bmpWidth) / 8;
  const size_t block = size_t(4 * rows);
  for (int64_t j = 0; j < rows; ++j) {
    const uint8_t* row = rowFromTop(top + j);
    uint8_t* place = out + 4 * j;
    for (size_t c = 0; c < columns; ++c, place += block) {
      encodeGroup(row + 8 * c, place);
    }
  }
}

}  // namespace

uint32_t getPixel(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= bmpWidth || y >= bmpHeight) {
    std::fprintf(stderr,
                 "Read error, getPixel function got bad args: x = %d, y = %d",
                 x, y);
    return 256;
  }
  return rowFromTop(y)[x] & 0x0F;
}

int32_t transform() {
  const size_t half = size_t(bmpWidth) * size_t(bmpHeight) / 2;
  makeBuffer(ptn, half);
  if (half == 0 || ptnHeight.empty()) return 0;
  int64_t top = 0;
  for (size_t band = 0; top < bmpHeight; ++band) {
    const int64_t height = ptnHeight[std::min(band, ptnHeight.size() - 1)];
    const int64_t rows = std::min<int64_t>(height, bmpHeight - top);
    encodeBand(top, rows, ptn.data() + size_t(top) * size_t(bmpWidth) / 2);
    top += rows;
  }
  return 0;
}

int32_t writePtn() {
  return writeOutput(ptn.data(), ptn.size(), "Cannot create pattern file: %s\n",
                     "Cannot write to pattern file: %s\n");
}
