#include "tile_table.hpp"

#include <array>
#include <cstring>

namespace {

constexpr std::array<uint8_t, 256> reversedBits() {
  std::array<uint8_t, 256> table{};
  for (unsigned n = 0; n < 256; ++n) {
    unsigned reversed = 0;
    for (unsigned bit = 0; bit < 8; ++bit) reversed |= ((n >> bit) & 1) << (7 - bit);
    table[n] = uint8_t(reversed);
  }
  return table;
}

constexpr std::array<uint8_t, 256> reversed = reversedBits();

uint64_t word(const Pattern& tile, size_t at) {
  uint64_t v;
  std::memcpy(&v, tile.data() + at, sizeof v);
  return v;
}

uint64_t rotate(uint64_t v, int by) { return (v << by) | (v >> (64 - by)); }

}  // namespace

Pattern flippedAcross(const Pattern& tile) {
  Pattern out;
  for (size_t n = 0; n < out.size(); ++n) out[n] = reversed[tile[n]];
  return out;
}

Pattern flippedUpsideDown(const Pattern& tile) {
  Pattern out;
  for (size_t row = 0; row < 8; ++row) {
    std::memcpy(out.data() + 4 * row, tile.data() + 4 * (7 - row), 4);
  }
  return out;
}

size_t PatternHash::operator()(const Pattern& tile) const {
  const uint64_t h = word(tile, 0) * 0x9E3779B97F4A7C15ULL ^
                     rotate(word(tile, 8) * 0xC2B2AE3D27D4EB4FULL, 17) ^
                     rotate(word(tile, 16) * 0x165667B19E3779F9ULL, 31) ^
                     rotate(word(tile, 24) * 0xD6E8FEB86659FD93ULL, 47);
  return size_t(h ^ (h >> 29));
}

uint32_t TileTable::add(const Pattern& tile) {
  numbers_.emplace(tile, count_);
  return count_++;
}

int64_t TileTable::find(const Pattern& tile) const {
  const auto found = numbers_.find(tile);
  return found == numbers_.end() ? -1 : int64_t(found->second);
}
