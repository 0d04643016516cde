// Palette order: found by one walk over the pixels that skips each cell row
// whose colours its palette has already, and stops once both palettes are
// whole; or taken from a palette file.
#include "cell_palettes.hpp"

namespace smsimage {
namespace {

// The entry is the palette's size before the colour is added, so the two lines must keep this
// order.
void addEntry(CellPalettes& p, int palette, size_t number, ConsoleColour colour) {
  p.entryOf[size_t(palette)][number] = uint8_t(p.colours[size_t(palette)].size());
  p.colours[size_t(palette)].push_back(colour);
}

}  // namespace

bool CellPalettes::spriteUsed() const {
  for (const uint8_t palette : ofCell) {
    if (palette != 0) return true;
  }
  return false;
}

// Needs numbered colours, and for each cell a palette of 0 or 1. Numbers from 63 up share one bit,
// so only numbers up to 63 can be told apart here. Each palette gets its colours in the order its
// own cells first show them.
CellPalettes orderPalettes(const CellColours& colours, const std::vector<uint8_t>& ofCell) {
  CellPalettes p;
  p.ofCell = ofCell;
  std::array<uint64_t, 2> wanted{}, seen{};
  for (size_t cell = 0; cell < ofCell.size(); ++cell) wanted[ofCell[cell]] |= colours.cellSets[cell];
  // Transparency takes entry 0 of both palettes, so it must be added before any other colour.
  if (colours.transparent >= 0) {
    for (int palette = 0; palette < 2; ++palette) {
      addEntry(p, palette, size_t(colours.transparent), 0);
      seen[size_t(palette)] |= colourBit(size_t(colours.transparent));
    }
  }
  const size_t width = size_t(colours.width), across = width / 8;
  for (size_t y = 0; y < size_t(colours.height) && (seen[0] != wanted[0] || seen[1] != wanted[1]);
       ++y) {
    const uint8_t* row = colours.values.data() + y * width;
    for (size_t cell = 0; cell < across; ++cell) {
      const size_t at = (y / 8) * across + cell;
      const int palette = ofCell[at];
      uint64_t& has = seen[size_t(palette)];
      // The set covers all 8 rows of the cell: with colours 0 and 2 in it and only 0 seen, 101 &
      // ~001 = 100, so the cell is walked on each row until colour 2 turns up.
      if ((colours.cellSets[at] & ~has) == 0) continue;
      for (size_t x = 8 * cell; x < 8 * cell + 8; ++x) {
        if ((has & colourBit(row[x])) != 0) continue;
        has |= colourBit(row[x]);
        addEntry(p, palette, row[x], colours.colours[row[x]].colour);
      }
    }
  }
  return p;
}

// `given` holds one or two palettes of 16 entries, one after the other. On failure `fits` is left
// unset, and either the missing colour or the first cell that fits neither palette is recorded.
GivenFit fitGivenPalettes(const CellColours& colours, const std::vector<ConsoleColour>& given) {
  GivenFit fit;
  CellPalettes& p = fit.palettes;
  const size_t palettes = given.size() / 16;
  std::array<uint64_t, 2> holds{};
  for (size_t palette = 0; palette < palettes; ++palette) {
    p.colours[palette].assign(given.begin() + long(16 * palette),
                              given.begin() + long(16 * palette + 16));
  }
  // Each colour's entry in each palette, the first holding it.
  for (size_t number = 0; number < colours.colours.size(); ++number) {
    const PictureColour& c = colours.colours[number];
    bool held = false;
    for (size_t palette = 0; palette < palettes; ++palette) {
      const std::vector<ConsoleColour>& entries = p.colours[palette];
      // With transparency in the picture entry 0 is kept for it, so an opaque colour found only
      // there counts as missing.
      for (size_t entry = colours.transparent >= 0 ? 1 : 0; !c.transparent && entry < 16; ++entry) {
        if (entries[entry] != c.colour) continue;
        if (number < 64) p.entryOf[palette][number] = uint8_t(entry);
        holds[palette] |= colourBit(number);
        held = true;
        break;
      }
      // Transparency fits every palette, whatever its entry 0 holds.
      if (c.transparent) {
        holds[palette] |= colourBit(number);
        held = true;
      }
    }
    if (!held) {
      fit.missingColour = int(number);
      return fit;
    }
  }
  // New elements are 0, so a cell stays with the first palette unless moved below.
  p.ofCell.resize(colours.cellSets.size());
  for (size_t cell = 0; cell < colours.cellSets.size(); ++cell) {
    const uint64_t set = colours.cellSets[cell];
    // The first palette wins when both would do. A set of 0110 against holds of 0011 leaves 0100,
    // so the second is tried; if that holds 0111, nothing is left and the cell takes palette 1.
    if ((set & ~holds[0]) == 0) continue;
    if (palettes < 2 || (set & ~holds[1]) != 0) {
      fit.cell = cell;
      return fit;
    }
    p.ofCell[cell] = 1;
  }
  fit.fits = true;
  return fit;
}

}  // namespace smsimage
