// Where a frame's sprites go. On the grid: each 8 x 8 (8 x 16) cell of the
// frame that holds an opaque pixel. Packed: band by band, each band the
// sprites' height from the first row with an opaque pixel at or below the
// last band; in a band, a sprite at the first opaque column not covered
// yet, which covers the band's opaque columns with the fewest sprites
// (greedy covering of points on a line by spans of 8 is optimal).
//
// A frame is a multiple of 8 pixels wide and starts at a multiple of 8, so
// its rows are read eight pixels at a time; transparent pixels are 0.
#include "pattern.hpp"
#include "spritecut.hpp"

namespace spritecut {
namespace {

using smsimage::loadEightPixels;

const uint8_t* rowOf(const FrameArea& f, int32_t y) {
  return smsimage::rowFromTop(*f.image, f.top + y) + f.left;
}

// Whether the frame's rows y0 to y1 - 1 hold an opaque pixel in the eight
// columns from x.
bool cellOpaque(const FrameArea& f, int32_t x, int32_t y0, int32_t y1) {
  uint64_t seen = 0;
  for (int32_t y = y0; y < y1; ++y) seen |= loadEightPixels(rowOf(f, y) + x);
  return seen != 0;
}

bool rowOpaque(const FrameArea& f, int32_t y) {
  const uint8_t* row = rowOf(f, y);
  uint64_t seen = 0;
  for (int32_t x = 0; x < f.width; x += 8) seen |= loadEightPixels(row + x);
  return seen != 0;
}

int32_t firstOpaqueRow(const FrameArea& f, int32_t from) {
  while (from < f.height && !rowOpaque(f, from)) ++from;
  return from;
}

// The band's opaque columns as one word per eight columns: byte k of word
// j is non-zero when column 8j + k holds an opaque pixel.
std::vector<uint64_t> bandColumns(const FrameArea& f, int32_t y0, int32_t y1) {
  std::vector<uint64_t> columns(size_t(f.width / 8), 0);
  for (int32_t y = y0; y < y1; ++y) {
    const uint8_t* row = rowOf(f, y);
    for (size_t j = 0; j < columns.size(); ++j) columns[j] |= loadEightPixels(row + 8 * j);
  }
  return columns;
}

bool columnOpaque(const std::vector<uint64_t>& columns, int32_t x) {
  return (columns[size_t(x / 8)] >> (8 * (x % 8)) & 0xFF) != 0;
}

}  // namespace

std::vector<Place> gridPlaces(const FrameArea& frame, int32_t spriteHeight) {
  std::vector<Place> places;
  for (int32_t y = 0; y < frame.height; y += spriteHeight) {
    for (int32_t x = 0; x < frame.width; x += 8) {
      if (cellOpaque(frame, x, y, y + spriteHeight)) places.push_back({x, y});
    }
  }
  return places;
}

std::vector<Place> packedPlaces(const FrameArea& frame, int32_t spriteHeight) {
  std::vector<Place> places;
  for (int32_t y = firstOpaqueRow(frame, 0); y < frame.height;
       y = firstOpaqueRow(frame, y + spriteHeight)) {
    const std::vector<uint64_t> columns =
        bandColumns(frame, y, std::min(y + spriteHeight, frame.height));
    for (int32_t x = 0; x < frame.width;) {
      if (columns[size_t(x / 8)] == 0 && x % 8 == 0) {
        x += 8;  // eight transparent columns at once
      } else if (columnOpaque(columns, x)) {
        places.push_back({x, y});
        x += 8;
      } else {
        ++x;
      }
    }
  }
  return places;
}

}  // namespace spritecut
