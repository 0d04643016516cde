// The exact search for two palettes: cases a first-fit pass gets wrong,
// cases with no choice refused at the right cell, and random small cases
// checked against trying every assignment.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "palette_choice.hpp"

namespace {

using smsimage::PaletteSplit;

unsigned count(uint64_t m) { return unsigned(__builtin_popcountll(m)); }

uint64_t range(unsigned first, unsigned last) {  // colours first to last
  uint64_t m = 0;
  for (unsigned c = first; c <= last; ++c) m |= uint64_t{1} << c;
  return m;
}

// The split is a choice: every cell in a palette that holds it, both at
// most `entries`, a cell that fits both in the background palette.
void expectValid(const std::vector<uint64_t>& cells, uint64_t free, const PaletteSplit& split,
                 unsigned entries = 16) {
  ASSERT_TRUE(split.found);
  EXPECT_LE(count(split.background), entries);
  EXPECT_LE(count(split.sprite), entries);
  const std::vector<uint8_t> palettes = smsimage::palettesOfCells(cells, split);
  for (size_t n = 0; n < cells.size(); ++n) {
    const uint64_t held = palettes[n] == 0 ? split.background : split.sprite;
    EXPECT_EQ(cells[n] & ~held, 0u) << "cell " << n;
    if ((cells[n] & ~split.background) == 0) {
      EXPECT_EQ(palettes[n], 0) << "cell " << n;
    }
  }
  if (split.sprite != 0) {
    EXPECT_EQ(split.background & free, free);
    EXPECT_EQ(split.sprite & free, free);
  }
}

// Cells in reading order, each to the first palette with room for it.
bool firstFitSucceeds(const std::vector<uint64_t>& cells, unsigned entries = 16) {
  uint64_t palette[2] = {0, 0};
  for (const uint64_t cell : cells) {
    bool placed = false;
    for (uint64_t& p : palette) {
      if (count(p | cell) <= entries) {
        p |= cell;
        placed = true;
        break;
      }
    }
    if (!placed) return false;
  }
  return true;
}

struct Planted {
  const char* name;
  std::vector<uint64_t> cells;
};

void PrintTo(const Planted& p, std::ostream* out) { *out << p.name; }

class PlantedSolution : public testing::TestWithParam<Planted> {};

TEST_P(PlantedSolution, FoundWhereFirstFitFails) {
  const std::vector<uint64_t>& cells = GetParam().cells;
  EXPECT_FALSE(firstFitSucceeds(cells));
  const PaletteSplit split = smsimage::splitPalettes(cells, 0);
  expectValid(cells, 0, split);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedSolution,
    testing::Values(
        // The first two cells fit one palette together, but belong apart:
        // 0-15 and 16-31, tied by the last cell's colours 0 and 8.
        Planted{"HalvesTiedLate", {range(0, 7), range(16, 23), range(8, 15), range(24, 31),
                                   (1u << 0) | (1u << 8)}},
        // Three groups of 10, 6 and 10 colours: 10 + 6 into one palette,
        // the other 10 beside a second 6 that first fit put with the first.
        // Groups of 10, 10, 6 and 6 colours: first fit puts the second 6
        // with the first 10, leaving no room for the first 6, which the
        // last cells tie to the first 10.
        Planted{"SubsetSum", {range(0, 9), range(16, 25), range(26, 31), range(10, 15),
                              range(0, 9) | (1u << 10), range(16, 25) | (uint64_t{1} << 26)}},
        // Shared colours: 0-3 in both palettes, 4-15 and 16-27 apart.
        Planted{"SharedColours", {range(0, 3) | range(16, 19), range(0, 3) | range(4, 9),
                                  range(20, 27) | range(0, 1), range(10, 15) | range(2, 3),
                                  range(0, 3), range(4, 15)}}));

// 31 colours in 200 different cells, two palettes planted: 15 colours with
// colour 0, 16 others with colour 0 too.
TEST(PlantedScreen, ThirtyOneColoursInTwoHundredCellSets) {
  std::mt19937 random(7);
  std::vector<uint64_t> cells;
  std::set<uint64_t> seen;
  while (cells.size() < 200) {
    const bool sprite = random() % 2;
    uint64_t cell = 1;
    const unsigned size = 2 + random() % 6;
    for (unsigned k = 0; k < size; ++k) cell |= uint64_t{1} << (sprite ? 16 + random() % 15 : 1 + random() % 15);
    if (seen.insert(cell).second) cells.push_back(cell);
  }
  const PaletteSplit split = smsimage::splitPalettes(cells, 0);
  expectValid(cells, 0, split);
}

// No choice: refused at the cell by which the cells so far have none.
struct NoChoice {
  const char* name;
  std::vector<uint64_t> cells;
  uint64_t free;
  size_t failing;
};

void PrintTo(const NoChoice& c, std::ostream* out) { *out << c.name; }

class Unsolvable : public testing::TestWithParam<NoChoice> {};

TEST_P(Unsolvable, RefusedAtTheRightCell) {
  const PaletteSplit split = smsimage::splitPalettes(GetParam().cells, GetParam().free);
  EXPECT_FALSE(split.found);
  EXPECT_EQ(split.failingCell, GetParam().failing);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Unsolvable,
    testing::Values(
        NoChoice{"SeventeenInOneCell", {range(0, 3), range(10, 26), range(30, 31)}, 0, 1},
        NoChoice{"ThirtyThreeColours", {range(0, 10), range(11, 21), range(0, 3), range(22, 32)}, 0, 3},
        // Groups of 11, 11 and 8 colours: no two fit one palette.
        NoChoice{"GroupsOfElevenElevenAndEight", {range(0, 10), range(0, 3), range(11, 21),
                                                 range(22, 29), range(0, 1)},
                 0, 3},
        // Groups of 10, 6, 10, 6 share out as 16 and 16 until a cell links
        // the two tens.
        NoChoice{"TensLinked", {range(0, 9), range(10, 15), range(16, 25), range(26, 31),
                                range(0, 3), (1u << 0) | (1u << 16), range(4, 6)},
                 0, 5},
        // Transparency takes an entry of each palette: 30 colours and it
        // fit, 31 do not.
        NoChoice{"TransparencyTakesAnEntry", {range(0, 14), range(15, 29), range(30, 30)},
                 uint64_t{1} << 40, 2}));

TEST(FreeColour, SixteenColoursAndTransparencyNeedTwoPalettes) {
  const uint64_t transparent = uint64_t{1} << 40;
  const std::vector<uint64_t> cells = {range(0, 7) | transparent, range(8, 15)};
  const PaletteSplit split = smsimage::splitPalettes(cells, transparent);
  expectValid(cells, transparent, split);
  EXPECT_NE(split.sprite, 0u);
  const std::vector<uint64_t> fewer = {range(0, 7) | transparent, range(8, 14)};
  const PaletteSplit one = smsimage::splitPalettes(fewer, transparent);
  ASSERT_TRUE(one.found);
  EXPECT_EQ(one.sprite, 0u);
  EXPECT_EQ(one.background, range(0, 14) | transparent);
}

TEST(NoCells, OnePaletteOfNothing) {
  const PaletteSplit split = smsimage::splitPalettes({}, 0);
  EXPECT_TRUE(split.found);
  EXPECT_EQ(split.sprite, 0u);
}

// Every assignment of the distinct sets, tried.
bool anyAssignment(const std::vector<uint64_t>& cells, uint64_t free, unsigned entries) {
  std::vector<uint64_t> distinct;
  for (const uint64_t c : cells) {
    if (std::find(distinct.begin(), distinct.end(), c | free) == distinct.end()) distinct.push_back(c | free);
  }
  for (uint32_t mask = 0; mask < (1u << distinct.size()); ++mask) {
    uint64_t palette[2] = {free, free};
    for (size_t n = 0; n < distinct.size(); ++n) palette[mask >> n & 1] |= distinct[n];
    if (count(palette[0]) <= entries && count(palette[1]) <= entries) return true;
  }
  return false;
}

TEST(Exhaustive, AgreesWithEveryAssignmentTried) {
  std::mt19937 random(2024);
  size_t solvable = 0, unsolvable = 0;
  for (int round = 0; round < 3000; ++round) {
    const unsigned entries = 4 + random() % 13;  // small palettes too, for harder cases
    const unsigned universe = entries + 1 + random() % (entries + 4);
    const size_t distinct = 1 + random() % 10;
    const uint64_t free = random() % 4 == 0 ? uint64_t{1} << 50 : 0;
    std::vector<uint64_t> sets;
    while (sets.size() < distinct) {
      uint64_t set = 0;
      const unsigned size = 1 + random() % entries;
      for (unsigned k = 0; k < size; ++k) set |= uint64_t{1} << (random() % universe);
      if (free != 0 && random() % 3 == 0) set |= free;
      sets.push_back(set);
    }
    // Cells repeat sets, in a shuffled reading order.
    std::vector<uint64_t> cells = sets;
    for (size_t n = 0; n < distinct; ++n) cells.push_back(sets[random() % distinct]);
    std::shuffle(cells.begin(), cells.end(), random);
    const PaletteSplit split = smsimage::splitPalettes(cells, free, entries);
    const bool exists = anyAssignment(cells, free, entries);
    ASSERT_EQ(split.found, exists) << "round " << round;
    if (exists) {
      expectValid(cells, free, split, entries);
      ++solvable;
      continue;
    }
    ++unsolvable;
    // The first prefix with no choice.
    size_t first = 0;
    while (anyAssignment(std::vector<uint64_t>(cells.begin(), cells.begin() + long(first) + 1), free, entries)) ++first;
    ASSERT_EQ(split.failingCell, first) << "round " << round;
  }
  EXPECT_GT(solvable, 500u);
  EXPECT_GT(unsolvable, 500u);
}

}  // namespace
