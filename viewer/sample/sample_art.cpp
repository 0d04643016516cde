#include "sample_art.hpp"

namespace sampleArt {
namespace {

// Low four bits of a pixel: a diagonal wash per tile, with an L along the
// tile's top row and left column and a short diagonal stroke in its upper
// left, so that a flipped tile looks different from the plain one.
int tilePixel(int tileX, int tileY, int x, int y) {
  if (y == 0 || x == 0) return 1 + (tileX + tileY) % 15;
  if (x == y && x < 4) return 15;
  return (tileX * 2 + tileY + (x + y) / 4) % 16;
}

// Picture tile shown at map cell (cellX, cellY): the screen holds the
// picture four times, plain at the top left, mirrored left to right at the
// top right, upside down at the bottom left and both at the bottom right.
std::uint16_t mapWord(int cellX, int cellY, std::uint32_t& state) {
  bool hFlip = cellX >= tilesAcross;
  bool vFlip = cellY >= pictureHeight / 8;
  int col = hFlip ? 2 * tilesAcross - 1 - cellX : cellX;
  int row = cellY % (pictureHeight / 8);
  if (vFlip) row = pictureHeight / 8 - 1 - row;
  if (cellY >= 2 * (pictureHeight / 8)) row = (cellX + cellY) % (pictureHeight / 8);
  std::uint32_t tile = static_cast<std::uint32_t>(row * tilesAcross + col);
  // Priority, palette and tile-number bits 8-10 are noise the Master System
  // side drops.
  std::uint32_t noise = nextRandom(state);
  std::uint32_t word = tile | ((noise & 7u) << 8) | (hFlip ? 0x0800u : 0) |
                       (vFlip ? 0x1000u : 0) | ((noise >> 3) & 7u) << 13;
  return static_cast<std::uint16_t>(word);
}

}  // namespace

std::vector<std::uint8_t> pictureIndices() {
  std::uint32_t state = 7;
  std::vector<std::uint8_t> indices(pictureWidth * pictureHeight);
  for (int y = 0; y < pictureHeight; ++y) {
    for (int x = 0; x < pictureWidth; ++x) {
      int low = tilePixel(x / 8, y / 8, x % 8, y % 8);
      int high = static_cast<int>(nextRandom(state) % 16);  // ignored by the patterns
      indices[y * pictureWidth + x] = static_cast<std::uint8_t>(high << 4 | low);
    }
  }
  return indices;
}

// Entries 0-31 are 32 different Master System colours (37 is odd, so k * 37
// runs through distinct codes mod 64); 32-47 are black, which ends the
// palette there; the rest are colours again.
std::vector<Rgb> colourTable() {
  std::uint32_t state = 99;
  std::vector<Rgb> table(256);
  for (int k = 0; k < 256; ++k) {
    if (k >= 32 && k < 48) {
      table[k] = {static_cast<std::uint8_t>(nextRandom(state) % 64), 0, 17};
    } else {
      table[k] = noisyColour((k * 37 + 5) % 64, state);
    }
  }
  return table;
}

std::vector<std::uint16_t> megaDriveMap() {
  std::uint32_t state = 2024;
  std::vector<std::uint16_t> words;
  for (int y = 0; y < mapHeight; ++y) {
    for (int x = 0; x < mapWidth; ++x) words.push_back(mapWord(x, y, state));
  }
  return words;
}

std::string bitmapFile() {
  return bitmapFile(pictureWidth, pictureHeight, pictureIndices(), colourTable());
}

std::string megaDriveMapFile() {
  std::string s;
  for (std::uint16_t w : megaDriveMap()) {
    s.push_back(static_cast<char>(w >> 8));
    s.push_back(static_cast<char>(w & 0xFF));
  }
  return s;
}

}  // namespace sampleArt
