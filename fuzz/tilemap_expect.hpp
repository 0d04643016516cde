// What a tilemap run must give for the inputs tilemap_fuzz made, worked out
// here from the formats and the tiling rules, apart from the program's own
// code: which inputs it must refuse and, for the others, the exact tiles,
// name table and palette. The inputs are read with the shared image reader,
// which tilecut_fuzz fuzzes on its own.
#pragma once

#include <array>
#include <cstdint>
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
};

// The inputs as the reader reads them (the picture with its colours when
// the palette is asked for, as the program reads it).
struct Inputs {
  smsimage::ImageRead image;
  std::optional<smsimage::ImageRead> mask;
  std::vector<uint8_t> tileset;  // when --tileset is given
};

struct Expected {
  std::string refusal;  // why the run must fail; empty when it must succeed
  int32_t base = 0;
  int32_t maxTiles = 448;
  std::vector<uint8_t> newTiles;  // 32 bytes each
  std::vector<uint16_t> entries;  // one per cell, reading order
  std::vector<uint8_t> priorityCells;  // one flag per cell
  std::vector<uint8_t> palette;   // with --palette
};

Expected expect(const Settings& settings, const Inputs& inputs);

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
