// Pictures for the tests that run the built tilemap, and its outputs read
// back: shared by the tilemap_*_test.cpp files of this folder.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bitmap_maker.hpp"

namespace tilemaprun {

using Bytes = std::vector<uint8_t>;

inline Bytes toBytes(const std::string& s) { return {s.begin(), s.end()}; }

inline std::vector<uint16_t> entriesOf(const std::string& map) {
  std::vector<uint16_t> e;
  for (size_t k = 0; k + 1 < map.size(); k += 2)
    e.push_back(uint16_t(uint8_t(map[k]) | uint8_t(map[k + 1]) << 8));
  return e;
}

// An uncompressed, bottom-up, 8-bit bitmap with 256 colours of the picture
// whose indices are given top row first.
inline std::string bitmap(uint32_t width, uint32_t height, const Bytes& indices) {
  bmptest::Picture p;
  p.width = int32_t(width);
  p.height = int32_t(height);
  p.indices = indices;
  return bmptest::bmpFile(p);
}

inline Bytes allValues() {
  Bytes v;
  for (uint8_t n = 0; n < 16; ++n) v.push_back(n);
  return v;
}

// A picture `across` x `down` cells drawn from `kinds` different cells of
// pixels taken from `values`, each placed as drawn or flipped any way, some
// in the sprite palette (16 added); `seed` makes it again.
inline Bytes level(uint32_t across, uint32_t down, unsigned kinds, unsigned seed,
                   const Bytes& values = allValues()) {
  std::mt19937 rng(seed);
  std::vector<Bytes> cells(kinds, Bytes(64));
  for (Bytes& c : cells)
    for (uint8_t& v : c) v = values[rng() % values.size()];
  Bytes picture(size_t(across) * down * 64);
  for (uint32_t cy = 0; cy < down; ++cy)
    for (uint32_t cx = 0; cx < across; ++cx) {
      const Bytes& c = cells[rng() % kinds];
      const unsigned how = rng() % 8;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          const int sx = how & 1 ? 7 - x : x, sy = how & 2 ? 7 - y : y;
          picture[(size_t(cy) * 8 + y) * across * 8 + cx * 8 + x] =
              uint8_t(c[sy * 8 + sx] + (how & 4 ? 16 : 0));
        }
    }
  return picture;
}

// Width in pixels as the file's header gives it (PNG IHDR or bitmap header).
inline uint32_t widthOf(const std::string& file) {
  auto at = [&](size_t k) { return uint32_t(uint8_t(file[k])); };
  if (file.size() >= 24 && file.compare(1, 3, "PNG") == 0)
    return at(16) << 24 | at(17) << 16 | at(18) << 8 | at(19);
  if (file.size() >= 22 && file[14] == 12) return at(18) | at(19) << 8;  // OS/2 header
  return file.size() >= 22 ? (at(18) | at(19) << 8 | at(20) << 16 | at(21) << 24) : 0;
}

}  // namespace tilemaprun
