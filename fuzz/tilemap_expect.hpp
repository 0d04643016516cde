// What a tilemap run must give for the inputs tilemap_fuzz made, worked out
// here from the formats and the tiling rules, apart from the program's own
// code: which inputs it must refuse and, for a picture read by its indices,
// the exact tiles, name table and palette; for one read by its colours,
// whether a choice of palettes exists (every assignment tried, when the
// cells have few sets of colours), and a success's outputs drawing every
// pixel in its nearest console colour. The inputs are read with the shared
// picture reader, which picture_fuzz fuzzes on its own.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "image.hpp"

namespace tilemapcheck {

// The command line the harness gave.
struct Settings {
  bool palette = false;   // --palette
  bool flip = true;       // no --no-flip
  bool priority = false;  // --priority
  bool mask = false;      // --priority-mask
  bool psgTiles = false;  // TILES ends in .psgcompr
  bool stmMap = false;    // MAP ends in .stmcompr
  std::optional<std::string> baseText;      // --base=TEXT
  std::optional<std::string> maxTilesText;  // --max-tiles=TEXT
  bool byColour = false;      // --by-colour
  bool gameGear = false;      // --gg
  bool exactColours = false;  // --exact-colours
  bool paletteIn = false;     // --palette-in
};

// A picture as the shared picture reader reads it.
struct Picture {
  bool refused = false;
  bool large = false;  // over 2^22 pixels: not checked by its colours
  bool indexed = false;
  unsigned largestIndex = 0;  // indexed
  // The size; an indexed picture's indices, bottom row first, and its
  // table as colorTable (black past its end).
  smsimage::Image image;
  std::vector<uint8_t> rgba;  // every pixel's colour, top row first
};

// Reads the picture in the file.
Picture readPicture(FILE* file);

struct Inputs {
  Picture image;
  std::optional<Picture> mask;
  std::vector<uint8_t> tileset;  // when --tileset is given
};

struct Expected {
  std::string refusal;  // why the run must fail; empty when it must succeed
  // Read by its colours, the run may end either way: its palettes given, or
  // a choice of palettes too costly to rule on here, or more tiles than the
  // limit possible. `refusal` then says why.
  bool eitherWay = false;
  bool unchecked = false;  // a success's outputs left unjudged (too large)
  bool byIndex = true;
  int32_t base = 0;
  int32_t maxTiles = 448;
  std::vector<uint8_t> newTiles;  // 32 bytes each
  std::vector<uint16_t> entries;  // one per cell, reading order
  std::vector<uint8_t> priorityCells;  // one flag per cell
  std::vector<uint8_t> palette;   // with --palette
};

Expected expect(const Settings& settings, const Inputs& inputs);

// Read by its colours (tilemap_colours.cpp): whether the run must succeed,
// and what is wrong with a success's tiles, entries and palette.
void expectByColours(const Settings& settings, const Inputs& inputs, Expected& expected);
std::string judgeByColours(const Settings& settings, const Inputs& inputs,
                           const Expected& expected, const std::vector<uint8_t>& tiles,
                           const std::vector<uint16_t>& entries, const std::string& palette);

// The output files of a run that succeeded (the palette's when asked for).
struct Outputs {
  std::string tiles;
  std::string map;
  std::string palette;
};

// What is wrong with the outputs of a run that succeeded, or "" when they
// are complete and what `expected` says.
std::string judge(const Settings& settings, const Inputs& inputs, const Expected& expected,
                  const Outputs& outputs);

// Cell helpers shared by both halves.
using Pattern = std::array<uint8_t, 32>;  // 8 rows of 4 plane bytes
Pattern patternAt(const smsimage::Image& image, int32_t x, int32_t y);
Pattern flippedAcross(const Pattern& tile);
Pattern flippedUpsideDown(const Pattern& tile);
// Tile j of a file of 32-byte tiles.
Pattern tileAt(const std::vector<uint8_t>& tiles, size_t j);
// Colour index (0 to 15) of pixel x, y of a pattern.
unsigned pixelOf(const Pattern& tile, int x, int y);

}  // namespace tilemapcheck
