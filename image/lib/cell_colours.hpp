// A picture's pixels gathered band by band into what a program that cuts it
// into 8 x 8 cells needs: one byte a pixel, the console colours in the order
// they first appear, each cell's set of colours, and how far rounding to the
// console's colours moved any of them. The whole picture is never held at
// more than a byte a pixel (plus a bit a pixel for the cells' sets).
//
//   PictureReader reader;            // opened on the file
//   CellColours colours;
//   PictureFault fault = gatherCellColours(reader, Console::masterSystem, colours);
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "console_colour.hpp"
#include "picture.hpp"

namespace smsimage {

// One of the picture's colours, numbered in the order first seen.
struct PictureColour {
  ConsoleColour colour = 0;  // meaningless for the transparent one
  bool transparent = false;  // the colour of every pixel with alpha below 128
  int32_t x = 0;             // the first pixel that has it, reading order
  int32_t y = 0;
};

constexpr uint16_t noNumber = 0xFFFF;

struct CellColours {
  Console console = Console::masterSystem;
  int32_t width = 0;
  int32_t height = 0;
  bool indexed = false;
  std::vector<Rgba> table;  // an indexed picture's colour table
  // One value a pixel, top row first, each row left to right: the colour
  // index of an indexed picture, else the pixel's colour number (255 for
  // every number from 255 up).
  std::vector<uint8_t> values;
  unsigned largestIndex = 0;  // indexed: the largest index of any pixel
  // The rest a true-colour picture has once gathered, an indexed one once
  // numberColours has read it by its colours (and its values are numbers).
  bool numbered = false;
  std::array<uint16_t, 256> numberOfIndex;  // indexed: each index's colour number, or noNumber
  std::vector<PictureColour> colours;       // by number
  int transparent = -1;  // the number of the transparent colour, or -1
  // One set a cell, reading order: bit k for colour number k below 63, bit
  // 63 for any number from 63 up.
  std::vector<uint64_t> cellSets;
  // Colours of the file that were not already console colours: how many
  // different ones, the largest change of a channel, the first pixel moved.
  uint64_t movedColours = 0;
  unsigned largestChange = 0;
  int32_t firstMovedX = 0;
  int32_t firstMovedY = 0;
  Rgba firstMovedFrom;

  CellColours() { numberOfIndex.fill(noNumber); }
  size_t opaqueColours() const { return colours.size() - (transparent >= 0 ? 1 : 0); }
  int32_t cellsAcross() const { return width / 8; }
};

inline uint64_t colourBit(size_t number) {
  return uint64_t{1} << (number < 63 ? number : 63);
}

// Reads every band of an opened picture into `colours`. An indexed
// picture's pixels are only copied (its indices are all a program reading
// them by index needs); numberColours reads them by their colours.
PictureFault gatherCellColours(PictureReader& reader, Console console, CellColours& colours);

// An indexed picture read by its colours: its values become colour
// numbers, and its colours, cell sets and rounding facts are filled in, as
// a true-colour picture's are by the gathering. May throw std::bad_alloc.
void numberColours(CellColours& colours);

}  // namespace smsimage
