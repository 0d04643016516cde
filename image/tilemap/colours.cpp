// How the cells are coloured. An indexed picture using indices 0 to 31 only
// is read as tilemap always has read pictures, by its indices; any other by
// its colours: rounded to the console's (a warning, or with --exact-colours
// a refusal, when that moved any), then shared out over the two palettes by
// the exact search, or fitted to the palettes --palette-in gives.
#include "palette_choice.hpp"
#include "picture_words.hpp"
#include "tilemap.hpp"

namespace {

using smsimage::CellColours;

std::string cellAt(const CellColours& picture, size_t cell) {
  const size_t across = size_t(picture.cellsAcross());
  return smsimage::positionOf(8 * (cell % across), 8 * (cell / across));
}


int refuseMoved(const Options& o, const CellColours& picture) {
  const smsimage::Rgba& c = picture.firstMovedFrom;
  return fail(o.image, "the pixel at " + smsimage::positionOf(picture.firstMovedX, picture.firstMovedY) +
                           " is " +
                           smsimage::colourName(c.r, c.g, c.b) + ", not a " +
                           smsimage::consoleName(picture.console) + " colour (the nearest is " +
                           smsimage::colourName(picture.console,
                                                smsimage::consoleColour(picture.console, c.r, c.g, c.b)) +
                           ")");
}


// No choice of palettes: the cell that has too many colours itself, or the
// picture's count and the cell by which the cells so far have no choice.
int refuseSplit(const Options& o, const CellColours& picture, size_t cell) {
  const bool clear = picture.transparent >= 0;
  const uint64_t free = clear ? smsimage::colourBit(size_t(picture.transparent)) : 0;
  const unsigned room = clear ? 15 : 16;
  const unsigned own = unsigned(__builtin_popcountll(picture.cellSets[cell] & ~free));
  const char* beside = clear ? " and transparency" : "";
  if (own > room) {
    return fail(o.image, "the cell at " + cellAt(picture, cell) + " has " + smsimage::plural(own, "colour") +
                             beside + "; a palette holds " + std::to_string(room) + beside);
  }
  return fail(o.image, "the picture's " + smsimage::plural(picture.opaqueColours(), "colour") +
                           (clear ? " and transparency (entry 0 of both palettes)" : "") +
                           " do not share out over two palettes of 16: no choice holds the "
                           "cells up to the one at " + cellAt(picture, cell));
}

int fitGiven(const Options& o, const std::vector<smsimage::ConsoleColour>& given,
             const CellColours& picture, Colouring& colouring) {
  smsimage::GivenFit fit = smsimage::fitGivenPalettes(picture, given);
  if (fit.missingColour >= 0) {
    const smsimage::PictureColour& c = picture.colours[size_t(fit.missingColour)];
    return fail(o.image, "the pixel at " + smsimage::positionOf(c.x, c.y) +
                             " has the colour " + smsimage::colourName(picture.console, c.colour) +
                             ", which " + *o.paletteIn + " does not hold");
  }
  if (!fit.fits) {
    return fail(o.image, "no palette of " + *o.paletteIn + " holds every colour of the cell at " +
                             cellAt(picture, fit.cell));
  }
  colouring.palettes = std::move(fit.palettes);
  return 0;
}

}  // namespace

int colourCells(const Options& o, const std::vector<smsimage::ConsoleColour>& given,
                CellColours& picture, Colouring& colouring) {
  colouring.byIndex = picture.indexed && picture.largestIndex <= 31 && !o.byColour && !o.paletteIn;
  if (colouring.byIndex) return 0;
  smsimage::numberColours(picture);
  if (picture.movedColours > 0) {
    if (o.exactColours) return refuseMoved(o, picture);
    colouring.warning = smsimage::movedColoursWarning(picture);
  }
  if (o.paletteIn) return fitGiven(o, given, picture, colouring);
  const uint64_t free =
      picture.transparent >= 0 ? smsimage::colourBit(size_t(picture.transparent)) : 0;
  const smsimage::PaletteSplit split = smsimage::splitPalettes(picture.cellSets, free);
  if (!split.found) return refuseSplit(o, picture, split.failingCell);
  colouring.palettes =
      smsimage::orderPalettes(picture, smsimage::palettesOfCells(picture.cellSets, split));
  return 0;
}

std::vector<uint8_t> paletteOutput(const Options& o, const CellColours& picture,
                                   const Colouring& colouring, bool spritePalette) {
  const size_t entries = spritePalette ? 32 : 16;
  std::vector<smsimage::ConsoleColour> colours(entries, 0);
  if (colouring.byIndex) {
    // The table as tilemap has always written it: the top two bits of each
    // channel; Game Gear colours the nearest.
    std::vector<uint8_t> bytes(entries, 0);
    for (size_t n = 0; n < entries && n < picture.table.size(); ++n) {
      const smsimage::Rgba& c = picture.table[n];
      bytes[n] = smsimage::topBitsColourByte(c);
      colours[n] = smsimage::consoleColour(o.console(), c.r, c.g, c.b);
    }
    if (!o.gameGear) return bytes;
    return smsimage::paletteFileBytes(o.console(), colours);
  }
  for (size_t palette = 0; palette < entries / 16; ++palette) {
    const std::vector<smsimage::ConsoleColour>& own = colouring.palettes.colours[palette];
    for (size_t n = 0; n < own.size() && n < 16; ++n) colours[16 * palette + n] = own[n];
  }
  return smsimage::paletteFileBytes(o.console(), colours);
}
