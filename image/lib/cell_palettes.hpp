// The palettes a picture's cells are drawn with, and each colour's entry in
// them: either in the order the colours first appear, or as given by a
// palette file.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "cell_colours.hpp"

namespace smsimage {

struct CellPalettes {
  std::vector<uint8_t> ofCell;  // per cell, reading order: 0 background, 1 sprite
  // Each palette's colours by entry (up to 16); the transparent entry is 0.
  std::array<std::vector<ConsoleColour>, 2> colours;
  // Each palette's entry for each colour number below 63.
  std::array<std::array<uint8_t, 64>, 2> entryOf{};
  bool spriteUsed() const;
};

// Each palette's colours in the order they first appear in its cells,
// reading pixel rows top to bottom, each left to right; the transparent
// colour, when the picture has one, takes entry 0 of both palettes before
// any other. `colours.values` must be colour numbers (numberColours)
// below 63, as they are whenever the cells fit two palettes.
CellPalettes orderPalettes(const CellColours& colours, const std::vector<uint8_t>& ofCell);

// Palettes given in a palette file (16 colours, or 32 for both): each cell
// takes the first that holds all its colours; an opaque colour is the first
// entry holding it, from entry 1 on when the picture has transparency, whose
// entry is 0. Fails for the first colour (by number, so the one whose first
// pixel comes first) that no palette holds, or else the first cell that no
// palette holds whole.
struct GivenFit {
  bool fits = false;
  int missingColour = -1;  // a colour number, or -1
  size_t cell = 0;         // else the cell no palette holds
  CellPalettes palettes;
};
GivenFit fitGivenPalettes(const CellColours& colours, const std::vector<ConsoleColour>& given);

}  // namespace smsimage
