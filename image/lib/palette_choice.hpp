// Which of the two palettes each cell of a picture uses, when its colours
// do not fit one: an exact search for two palettes of at most 16 entries
// (the background palette, a map entry's bit 11 clear, and the sprite
// palette) such that every cell's colours lie in one of them. It finds such
// a pair whenever one exists.
//
// How: every cell's colours must sit together in one palette, so two colours
// seen in one cell are linked. Two palettes holding n different colours in
// at most 2 x 16 entries leave room for at most 32 - n colours in both; say
// the set D of them. Every colour outside D is in one palette only, so each
// group of colours linked to one another outside D lies whole in one palette,
// and the groups must share out over the two palettes with at most 16 - |D|
// colours on each side: a subset sum over at most 32 group sizes. The search
// decides colour by colour, the most linked first, whether it is in D, and
// drops a branch as soon as a group of colours decided to be outside D,
// with every colour linked to it and D, no longer fits one palette. Its
// work is bounded by the number of sets D whatever the cells:
//
//   sum over d = 0 .. 32 - n of C(n, d)   (n colours, 17 <= n <= 32;
//                                          fewer fit one palette)
//
// at most 1,744,436 sets (n = 22; 695,860 with a free colour, n = 21), each
// reached in at most n decisions of about 32 steps on 64-bit masks; the
// pruning leaves a small part of that in practice. A colour held by both
// palettes for free (transparency, entry 0 of each) takes an entry of each
// palette and is left out of the groups.
//
// When no pair exists, the first cell in reading order at which the cells
// so far already have none is found by bisecting over the cells that add a
// colour or a link (at most 33 colours and 528 links before the cells so far
// have more colours than 32 entries hold): about 10 searches more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace smsimage {

struct PaletteSplit {
  bool found = false;
  // Not found: the first cell, in the order given, at which the cells up
  // to it have no choice.
  size_t failingCell = 0;
  // Found: the colours each palette may hold (the free ones in both); the
  // sprite palette's is 0 when the background palette holds every colour.
  uint64_t background = 0;
  uint64_t sprite = 0;
};

// `cells`: the colour set of each cell, bit k for colour k; `free`: the
// colours both palettes hold anyway; `entries`: each palette's size.
PaletteSplit splitPalettes(const std::vector<uint64_t>& cells, uint64_t free,
                           unsigned entries = 16);

// Each cell's palette: 0, the background palette, when it holds all the
// cell's colours (so a cell that fits both takes it), else 1.
std::vector<uint8_t> palettesOfCells(const std::vector<uint64_t>& cells,
                                     const PaletteSplit& split);

}  // namespace smsimage
