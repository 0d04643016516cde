/*
 * Mirrors patterns through a table of reversed bytes and by reordering rows, and fills the hash
 * table that find() probes, doubling it when the tiles outnumber half its slots.
 */
#include "tile_table.hpp"

#include <array>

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

void TileTable::grow() {
  std::vector<Slot> old(2 * slots_.size(), Slot{0, 0});
  old.swap(slots_);
  for (const Slot& slot : old) {
    if (slot.entry != 0) {
      const Pattern& tile = tiles_[slot.entry - 1];
      slots_[slotOf(tile, hashOf(tile))] = slot;
    }
  }
}

uint32_t TileTable::add(const Pattern& tile) {
  const uint64_t hash = hashOf(tile);
  Slot& slot = slots_[slotOf(tile, hash)];
  tiles_.push_back(tile);
  // A duplicate still takes a number in tiles_, but its slot keeps the first one. The slot must be
  // filled before grow(), which replaces slots_ and leaves this reference dangling.
  if (slot.entry == 0) slot = Slot{uint32_t(tiles_.size()), uint32_t(hash >> 32)};
  if (2 * tiles_.size() > slots_.size()) grow();
  return uint32_t(tiles_.size() - 1);
}
