// The known tiles: each pattern with the lowest number it was given, found
// by hashing, so a picture's cells are matched in time linear in their
// count, however many tiles they make.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "pattern.hpp"

using smsimage::Pattern;

// The pattern flipped left to right: every plane byte's bits reversed.
Pattern flippedAcross(const Pattern& tile);
// The pattern upside down: its 8 rows of 4 bytes in reverse order.
Pattern flippedUpsideDown(const Pattern& tile);

struct PatternHash {
  size_t operator()(const Pattern& tile) const;
};

class TileTable {
 public:
  // Gives the pattern the next number, 0 for the first; a pattern known
  // already keeps its lower number for lookups.
  uint32_t add(const Pattern& tile);
  // The lowest number of a tile equal to `tile`, or -1.
  int64_t find(const Pattern& tile) const;
  uint32_t size() const { return count_; }

 private:
  std::unordered_map<Pattern, uint32_t, PatternHash> numbers_;
  uint32_t count_ = 0;
};
