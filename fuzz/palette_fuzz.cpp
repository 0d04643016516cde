// Fuzz harness for the exact search for two palettes, on its own: one fuzz
// input is a control byte (bits 0-3: each palette's size, 4 + n; bit 4: a
// colour both palettes hold for free, colour 40) and then the cells' colour
// sets, 4 bytes each (colours 0 to 31), at most 64 cells.
//
// Usage: palette_fuzz FUZZ-INPUT
// The run aborts when a choice found leaves a cell outside its palette or a
// palette over its size, or puts a cell that fits the background palette in
// the sprite palette; and, when the cells have at most 16 sets that no other
// holds, when trying every assignment of them finds a choice the search did
// not, or none where it found one, or when the first cell by which the cells
// so far have no choice is not the one it names.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_files.hpp"
#include "harness.hpp"
#include "palette_choice.hpp"
#include "colour_oracle.hpp"

namespace {

[[noreturn]] void fail(const std::string& what) { fuzzharness::fail("palette_fuzz", what); }

using colouroracle::bits;
using colouroracle::choiceFor;

void checkFound(const std::vector<uint64_t>& cells, const smsimage::PaletteSplit& split,
                uint64_t free, unsigned size) {
  if (bits(split.background) > size || bits(split.sprite) > size) fail("a palette over its size");
  const std::vector<uint8_t> palettes = smsimage::palettesOfCells(cells, split);
  for (size_t n = 0; n < cells.size(); ++n) {
    const uint64_t held = palettes[n] == 0 ? split.background : split.sprite;
    if ((cells[n] & ~held) != 0) fail("cell " + std::to_string(n) + " outside its palette");
    if (palettes[n] == 1 && (cells[n] & ~split.background) == 0) fail("a cell fitting both in the sprite palette");
  }
  if (split.sprite != 0 && ((split.background & free) != free || (split.sprite & free) != free)) {
    fail("the free colour missing from a palette");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: palette_fuzz FUZZ-INPUT\n");
    return 2;
  }
  const std::string data = fuzzfiles::readAll(argv[1]);
  if (data.empty()) return 0;
  const unsigned size = 4 + (uint8_t(data[0]) & 15);
  const uint64_t free = (data[0] & 16) != 0 ? uint64_t{1} << 40 : 0;
  std::vector<uint64_t> cells;
  for (size_t at = 1; at + 4 <= data.size() && cells.size() < 64; at += 4) {
    cells.push_back(fuzzfiles::le32(data, at));
  }
  const smsimage::PaletteSplit split = smsimage::splitPalettes(cells, free, size);
  if (split.found) checkFound(cells, split, free, size);
  const int exists = choiceFor(cells, cells.size(), free, size);
  if (exists < 0) return split.found ? 0 : 1;
  if (exists != int(split.found)) fail(split.found ? "a choice found where none exists" : "no choice found where one exists");
  if (split.found) return 0;
  // A prefix may have more sets no other holds than the whole: only a
  // definite answer counts.
  if (split.failingCell >= cells.size() || choiceFor(cells, split.failingCell + 1, free, size) == 1 ||
      (split.failingCell > 0 && choiceFor(cells, split.failingCell, free, size) == 0)) {
    fail("the first cell without a choice is not cell " + std::to_string(split.failingCell));
  }
  return 1;
}
