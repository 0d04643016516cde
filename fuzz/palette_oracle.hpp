// The fuzz judges' own answer to "can two palettes of `size` colours hold
// these cells?": every assignment of the cells' colour sets tried, with
// refuted states remembered; apart from the project's palette search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace paletteoracle {

// Colours in a set, a bit a colour.
unsigned bits(uint64_t m);

// 1 or 0 as a choice exists for the first `count` cells (each a set of
// colours, `free` in both palettes); -1 when more than 16 sets that no other
// holds are left to try.
int choiceFor(const std::vector<uint64_t>& cells, size_t count, uint64_t free, unsigned size);

}  // namespace paletteoracle
