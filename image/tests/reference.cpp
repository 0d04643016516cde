/*
 * Computes expected pattern and palette bytes from plain index and colour lists. expectedPatterns
 * goes band by band, and within a band column by column, while appendRowEntry turns each run of 8
 * pixels into four plane bytes. The width must be a multiple of 8, and the last band height above
 * 0 so that the loop ends.
 */
#include "reference.hpp"

#include <algorithm>

namespace bmptest {

namespace {

// Row `y` (from the top) of one 8-pixel column at `x0`, four plane bytes.
void appendRowEntry(std::string& out, int32_t width,
                    const std::vector<uint8_t>& indices, int64_t x0,
                    int64_t y) {
  for (int plane = 0; plane < 4; ++plane) {
    unsigned byte = 0;
    for (int k = 0; k < 8; ++k) {
      const unsigned index = indices[size_t(y * width + x0 + k)];
      // The leftmost pixel ends up in bit 7; index 5 sets its bit in planes 0 and 2 only.
      byte = (byte << 1) | ((index >> plane) & 1);
    }
    out.push_back(char(byte));
  }
}

}  // namespace

std::string expectedPatterns(int32_t width, int32_t height,
                             const std::vector<uint8_t>& indices,
                             std::vector<int64_t> bands) {
  if (bands.empty()) bands.push_back(8);
  std::string out;
  int64_t top = 0;
  for (size_t band = 0; top < height; ++band) {
    // Bands {16, 8} over height 36 give 16, 8, 8 and a last one of 4.
    const int64_t rows =
        std::min<int64_t>(bands[std::min(band, bands.size() - 1)], height - top);
    for (int64_t x0 = 0; x0 < width; x0 += 8) {
      for (int64_t y = top; y < top + rows; ++y) {
        appendRowEntry(out, width, indices, x0, y);
      }
    }
    top += rows;
  }
  return out;
}

uint8_t smsColor(uint32_t rgb) {
  const unsigned red = (rgb >> 16) & 0xFF;
  const unsigned green = (rgb >> 8) & 0xFF;
  const unsigned blue = rgb & 0xFF;
  // 0xFF8000 has red 3, green 2 and blue 0, which gives 0x0B.
  return uint8_t((blue / 64) << 4 | (green / 64) << 2 | (red / 64));
}

std::string expectedPalette(const std::vector<uint32_t>& colors) {
  std::string out;
  for (size_t group = 0; group < 16; ++group) {
    std::string bytes;
    bool allZero = true;
    for (size_t n = 16 * group; n < 16 * group + 16; ++n) {
      const uint8_t c = n < colors.size() ? smsColor(colors[n]) : 0;
      bytes.push_back(char(c));
      allZero = allZero && c == 0;
    }
    // Ends the palette here even if a later group has colours.
    if (allZero) break;
    out += bytes;
  }
  return out;
}

std::string solidTile(unsigned index) {
  std::string tile;
  for (int row = 0; row < 8; ++row) {
    for (int plane = 0; plane < 4; ++plane) {
      tile.push_back(char((index >> plane) & 1 ? 0xFF : 0x00));
    }
  }
  return tile;
}

}  // namespace bmptest
