// Tile patterns to the 1-bit and 2-bit tile files that the console's loaders
// expand into video memory (fonts and simple art): 8 and 16 bytes a tile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The first pixel, in tile order and each tile's reading order, that the
// format cannot hold.
struct BppMisfit {
  size_t tile = 0;        // its tile (32-byte pattern) in the input
  unsigned x = 0, y = 0;  // its place in the tile, from the top left (0 to 7)
  uint8_t value = 0;      // its value (0 to 15)
  // 1bpp: the two values the pixels before it hold (a third one does not fit).
  uint8_t held[2] = {};
};

struct BppTiles {
  std::vector<uint8_t> bytes;         // empty when misfit
  uint8_t color0 = 0, color1 = 0;     // 1bpp: the loader's color0 and color1
  std::optional<BppMisfit> misfit;
};

// Tile patterns (32 bytes each, size a multiple of 32) whose pixels hold at
// most two values -> 8 bytes a tile, bit 7 the leftmost pixel, a 1 bit where
// the pixel holds the higher value. color0 is the lower value, color1 the
// higher; when every pixel holds one value v, both are v and every bit is 0.
// Throws std::invalid_argument when the size is not a multiple of 32.
BppTiles oneBppTiles(const std::vector<uint8_t>& tiles);

// Tile patterns whose pixels are all 0 to 3 -> 16 bytes a tile: per row its
// plane 0 byte, then its plane 1 byte. Throws as oneBppTiles.
BppTiles twoBppTiles(const std::vector<uint8_t>& tiles);
