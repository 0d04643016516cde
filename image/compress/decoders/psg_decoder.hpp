// A decoder of the tile format, written from the format's description alone
// (apart from the encoder, which the tests check against it):
// what the console's loader makes of a stream.
#pragma once

#include <cstdint>
#include <cstddef>
#include <vector>

#include "load_error.hpp"

namespace smsdecode {

// The 32-byte tiles a whole file decodes to (an empty file: none). Throws
// LoadError on a count of 0, a stream cut short, bytes after the last tile,
// or a copy from a plane this tile has not written yet (garbage on the
// console: its buffer holds another tile or another load there).
std::vector<uint8_t> decodePsg(const std::vector<uint8_t>& stream);

// One plane from `stream` at `at` (moved past it), given code (0-3) and the
// planes already decoded in this tile (planes[0..p-1]). Throws as above.
struct PlaneReader {
  const std::vector<uint8_t>& stream;
  size_t at;
  uint8_t next();
  void plane(unsigned code, int p, uint8_t planes[4][8]);
};

}  // namespace smsdecode
