// A tile's pixel values come from its planes: bit p of pixel x in row y is
// bit 7 - x of byte 4y + p.
#include "bpp_tiles.hpp"

#include <stdexcept>

namespace {

constexpr size_t kTileBytes = 32;

void checkSize(const std::vector<uint8_t>& tiles) {
  if (tiles.size() % kTileBytes != 0)
    throw std::invalid_argument("tile data is not a whole number of 32-byte tiles");
}

uint8_t pixel(const uint8_t* row, unsigned x) {
  uint8_t v = 0;
  for (int p = 0; p < 4; ++p) v |= uint8_t(((row[p] >> (7 - x)) & 1) << p);
  return v;
}

BppTiles refused(size_t tile, unsigned x, unsigned y, uint8_t value) {
  BppTiles r;
  r.misfit = BppMisfit{tile, x, y, value, {}};
  return r;
}

// The two values of the tiles (or one twice), or the first pixel with a third.
BppTiles twoValues(const std::vector<uint8_t>& tiles) {
  BppTiles r;
  unsigned seen = 0;
  for (size_t at = 0; at < tiles.size(); at += 4) {
    for (unsigned x = 0; x < 8; ++x) {
      const uint8_t v = pixel(&tiles[at], x);
      if (seen > 0 && (v == r.color0 || v == r.color1)) continue;
      if (seen == 2) {
        BppTiles misfit = refused(at / kTileBytes, x, unsigned(at % kTileBytes) / 4, v);
        misfit.misfit->held[0] = r.color0, misfit.misfit->held[1] = r.color1;
        return misfit;
      }
      if (seen++ == 0) r.color0 = r.color1 = v;
      else if (v < r.color0) r.color0 = v;
      else r.color1 = v;
    }
  }
  return r;
}

}  // namespace

BppTiles oneBppTiles(const std::vector<uint8_t>& tiles) {
  checkSize(tiles);
  BppTiles r = twoValues(tiles);
  if (r.misfit) return r;
  r.bytes.reserve(tiles.size() / 4);
  for (size_t at = 0; at < tiles.size(); at += 4) {
    uint8_t row = 0;
    for (unsigned x = 0; x < 8; ++x)
      if (r.color0 != r.color1 && pixel(&tiles[at], x) == r.color1) row |= uint8_t(0x80 >> x);
    r.bytes.push_back(row);
  }
  return r;
}

BppTiles twoBppTiles(const std::vector<uint8_t>& tiles) {
  checkSize(tiles);
  BppTiles r;
  r.bytes.reserve(tiles.size() / 2);
  for (size_t at = 0; at < tiles.size(); at += 4) {
    const uint8_t high = tiles[at + 2] | tiles[at + 3];  // planes 2 and 3: pixel values 4 and up
    if (high != 0) {
      unsigned x = 0;
      while (!(high & (0x80 >> x))) ++x;
      return refused(at / kTileBytes, x, unsigned(at % kTileBytes) / 4, pixel(&tiles[at], x));
    }
    r.bytes.insert(r.bytes.end(), {tiles[at], tiles[at + 1]});
  }
  return r;
}
