// The known tiles: each pattern with the lowest number it was given, found
// by hashing, so a picture's cells are matched in time linear in their
// count, however many tiles they make.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "pattern.hpp"

using smsimage::Pattern;

// The pattern flipped left to right: every plane byte's bits reversed.
Pattern flippedAcross(const Pattern& tile);
// The pattern upside down: its 8 rows of 4 bytes in reverse order.
Pattern flippedUpsideDown(const Pattern& tile);

class TileTable {
 public:
  // Gives the pattern the next number, 0 for the first; a pattern known
  // already keeps its lower number for lookups.
  uint32_t add(const Pattern& tile);
  // The lowest number of a tile equal to `tile`, or -1. Inline: every cell
  // of the picture asks up to four times.
  int64_t find(const Pattern& tile) const {
    const Slot& slot = slots_[slotOf(tile, hashOf(tile))];
    return slot.entry == 0 ? -1 : int64_t(slot.entry) - 1;
  }
  uint32_t size() const { return uint32_t(tiles_.size()); }
  // Every tile by number.
  const std::vector<Pattern>& tiles() const { return tiles_; }

 private:
  // Open addressing, probed in turn from the pattern's hash, at most half
  // full. `entry` is 0 for an empty slot, else the lowest number of a
  // pattern plus 1; `tag` the top of its hash, to pass others by quickly.
  struct Slot {
    uint32_t entry;
    uint32_t tag;
  };

  static uint64_t word(const Pattern& tile, size_t at) {
    uint64_t v;
    std::memcpy(&v, tile.data() + at, sizeof v);
    return v;
  }

  static uint64_t hashOf(const Pattern& tile) {
    const uint64_t h = (word(tile, 0) ^ word(tile, 8) * 0x9E3779B97F4A7C15ULL) *
                           0xC2B2AE3D27D4EB4FULL +
                       (word(tile, 16) ^ word(tile, 24) * 0x165667B19E3779F9ULL);
    return h ^ (h >> 32);
  }

  static bool equal(const Pattern& a, const Pattern& b) {
    return ((word(a, 0) ^ word(b, 0)) | (word(a, 8) ^ word(b, 8)) |
            (word(a, 16) ^ word(b, 16)) | (word(a, 24) ^ word(b, 24))) == 0;
  }

  // The slot holding the pattern, or the empty slot where it would go.
  size_t slotOf(const Pattern& tile, uint64_t hash) const {
    const size_t mask = slots_.size() - 1;
    const uint32_t tag = uint32_t(hash >> 32);
    size_t at = size_t(hash) & mask;
    while (slots_[at].entry != 0 &&
           (slots_[at].tag != tag || !equal(tiles_[slots_[at].entry - 1], tile))) {
      at = (at + 1) & mask;
    }
    return at;
  }

  void grow();

  std::vector<Pattern> tiles_;
  std::vector<Slot> slots_ = std::vector<Slot>(1024, Slot{0, 0});
};
