// The fuzz judges' own answers about colours, apart from the project's
// colour work: the console colour nearest an 8-bit one, and whether two
// palettes of `size` colours hold the cells (every assignment of the cells'
// colour sets tried, refuted states remembered).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace colouroracle {

// The console colour nearest an 8-bit colour, channel by channel (00BBGGRR,
// or 0000BBBBGGGGRRRR on the Game Gear), by distance to each level, a tie
// to the higher.
unsigned nearestColour(uint8_t r, uint8_t g, uint8_t b, bool gameGear);

// Colours in a set, a bit a colour.
unsigned bits(uint64_t m);

// 1 or 0 as a choice exists for the first `count` cells (each a set of
// colours, `free` in both palettes); -1 when more than 16 sets that no other
// holds are left to try.
int choiceFor(const std::vector<uint64_t>& cells, size_t count, uint64_t free, unsigned size);

}  // namespace colouroracle
