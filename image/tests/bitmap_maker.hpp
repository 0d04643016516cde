// Builds Windows bitmap files in memory for the tests: 14-byte file header,
// 40-byte information header, 1,024-byte colour table, then the pixels
// bottom row first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bmptest {

// File offsets of the header fields the reader checks.
enum Field : size_t {
  signatureAt = 0,
  reserved1At = 6,
  reserved2At = 8,
  pixelOffsetAt = 10,
  headerSizeAt = 14,
  widthAt = 18,
  heightAt = 22,
  planesAt = 26,
  bitsAt = 28,
  compressionAt = 30,
  colorsUsedAt = 46,
};

constexpr size_t headersAndTable = 14 + 40 + 1024;

// A picture as a painter sees it: indices top row first, colours as
// 0xRRGGBB, 256 of them (missing ones are black).
struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> indices;
  std::vector<uint32_t> colors;
};

// Width x height picture with every index computed by `index(x, y)`.
template <typename F>
Picture paint(int32_t width, int32_t height, F index) {
  Picture p;
  p.width = width;
  p.height = height;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) p.indices.push_back(uint8_t(index(x, y)));
  }
  return p;
}

// A valid 8-bit, 256-colour, bottom-up bitmap file holding `p`.
std::string bmpFile(const Picture& p);

// The 1,024-byte colour table (blue, green, red, 0) of `colors`.
std::string colorTable(const std::vector<uint32_t>& colors);

}  // namespace bmptest
