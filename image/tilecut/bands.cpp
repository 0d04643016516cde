// Pattern file layout: the rows are laid out band by band from the top,
// and within a band 8-pixel column by column from the left, each column's
// rows top first. A band that reaches below the image is cut at its bottom
// row. With 8-row bands this is the plain sequence of 8 x 8 tiles.
#include <algorithm>

#include "buffer.hpp"
#include "pattern.hpp"
#include "tilecut.hpp"

namespace {

// One band of `rows` rows starting at row `top`, written at `out`: column
// blocks of 4 * rows bytes, left to right.
void encodeBand(const smsimage::Image& image, int64_t top, int64_t rows,
                uint8_t* out) {
  const size_t columns = size_t(image.width) / 8;
  const size_t block = size_t(4 * rows);
  for (int64_t j = 0; j < rows; ++j) {
    const uint8_t* row = smsimage::rowFromTop(image, int32_t(top + j));
    uint8_t* place = out + 4 * j;
    for (size_t c = 0; c < columns; ++c, place += block) {
      smsimage::encodeRow(row + 8 * c, place);
    }
  }
}

}  // namespace

std::vector<uint8_t> encodeBands(const smsimage::Image& image,
                                 const std::vector<int32_t>& heights) {
  std::vector<uint8_t> patterns;
  const size_t half = size_t(image.width) * size_t(image.height) / 2;
  smsimage::makeBuffer(patterns, half);
  if (half == 0 || heights.empty()) return patterns;
  int64_t top = 0;
  for (size_t band = 0; top < image.height; ++band) {
    const int64_t height = heights[std::min(band, heights.size() - 1)];
    const int64_t rows = std::min<int64_t>(height, image.height - top);
    encodeBand(image, top, rows,
               patterns.data() + size_t(top) * size_t(image.width) / 2);
    top += rows;
  }
  return patterns;
}
