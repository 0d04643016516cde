#include "background_art.hpp"

namespace backgroundArt {
namespace {

// Low four bits of pattern k's pixel: an L along the top row and left
// column, a short stroke down the diagonal from the top left corner, and a
// wash elsewhere. The L's corner tells each flip apart, and the wash (two
// values along the right column and the bottom row) keeps any flip of one
// pattern from matching another.
int patternPixel(int k, int x, int y) {
  if (y == 0 || x == 0) return 1 + k % 15;
  if (x == y && x < 4) return 15;
  return (2 * k + (x + y) / 4) % 16;
}

struct Cell {
  int pattern;
  bool hFlip, vFlip, spritePalette;
};

// Cell i in reading order: the first patternCount cells take each pattern
// once, the rest one at random; flips and palette half at random.
Cell cellAt(int i, std::uint32_t& state) {
  std::uint32_t r = sampleArt::nextRandom(state);
  int pattern = i < patternCount ? i : static_cast<int>(r % patternCount);
  return {pattern, (r >> 8 & 1) != 0, (r >> 9 & 1) != 0, (r >> 10 & 1) != 0};
}

void drawCell(std::vector<std::uint8_t>& indices, int i, const Cell& c) {
  int left = i % cellsAcross * 8, top = i / cellsAcross * 8;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      int index = patternPixel(c.pattern, c.hFlip ? 7 - x : x, c.vFlip ? 7 - y : y);
      if (c.spritePalette) index += 16;
      indices[static_cast<size_t>(top + y) * width + left + x] = static_cast<std::uint8_t>(index);
    }
  }
}

}  // namespace

std::vector<std::uint8_t> pictureIndices() {
  std::uint32_t state = 13;
  std::vector<std::uint8_t> indices(static_cast<size_t>(width) * height);
  for (int i = 0; i < cellsAcross * cellsDown; ++i) drawCell(indices, i, cellAt(i, state));
  return indices;
}

// Entries 0-31 run through 32 different colour codes (k * 37 mod 64, 37 being
// odd); the entries the picture does not use are colours too.
std::vector<sampleArt::Rgb> colourTable() {
  std::uint32_t state = 4242;
  std::vector<sampleArt::Rgb> table(256);
  for (int k = 0; k < 256; ++k) table[k] = sampleArt::noisyColour((k * 37 + 11) % 64, state);
  return table;
}

std::string bitmapFile() {
  return sampleArt::bitmapFile(width, height, pictureIndices(), colourTable());
}

}  // namespace backgroundArt
