// Running the built tilemap, and what its outputs should hold worked out
// the plain way: cells decoded pixel by pixel, flips done on pixels, tiles
// counted by comparing each cell with every tile kept so far.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "expect.hpp"
#include "runner.hpp"

namespace tilemaptest {

inline const std::string tilemap = TILEMAP_BIN;

// What an earlier run left at an output path; a failed run must keep it.
inline const std::string earlier = "left from an earlier run";

// A picture as a painter sees it: indices top row first.
struct Indexed {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> indices;
  std::vector<uint8_t> rgb;  // red, green, blue per colour-table entry
};

// An 8 x 8 block of indices, top row first.
using Cell = std::vector<uint8_t>;

// A picture `across` cells wide made of `cells` in reading order.
Indexed pictureOf(const std::vector<Cell>& cells, uint32_t across,
                  std::vector<uint8_t> rgb = {});

// The cell flipped left to right, upside down, or with 16 added to every
// index (the same pattern in the sprite palette).
Cell across(const Cell& cell);
Cell upsideDown(const Cell& cell);
Cell sprite(const Cell& cell);

// Sixteen different cells (seeds 0 to 15), indices 0 to 15; no flip maps
// one onto itself or onto another.
Cell lopsided(unsigned seed);
// A cell of one index.
Cell solid(unsigned index);

// The bitmap file tilemap reads (uncompressed, 8-bit, 256 colours).
std::string bitmapFile(const Indexed& picture);

// The 32-byte pattern of the cell, bit by bit from the low 4 bits.
std::string patternOf(const Cell& cell);

// The little-endian map file of these entries.
std::string mapFile(const std::vector<uint16_t>& entries);
std::vector<uint16_t> entriesOf(const std::string& map);

struct Outputs {
  runner::Result result;
  std::string tiles, map, palette;  // "" when not there
};

// Runs tilemap [OPTIONS] IMAGE TILES MAP in `dir`, IMAGE (dir/image)
// holding `image`, TILES and MAP dir/tiles.bin and dir/map.bin; with
// `palette`, also --palette=dir/palette.bin.
Outputs runOn(const runner::TempDir& dir, const std::string& image,
              const std::vector<std::string>& options = {}, bool palette = false);

// The picture back from TILES and MAP: each cell's tile (the tileset's
// tile j as number base + j, then TILES' tiles), flipped as its entry
// says, 16 added in the sprite palette. Fails the test on an entry that
// names no tile or sets bits 13-15.
std::vector<uint8_t> rebuild(const std::string& tiles, const std::string& map,
                             uint32_t width, uint32_t height,
                             const std::string& tileset = "", unsigned base = 0);

// How many new tiles the cells need: a cell adds one when no tile kept so
// far (the tileset's, then the new ones) equals it as drawn or, with flips,
// flipped any way. Compares with every kept tile.
size_t countTiles(const std::vector<uint8_t>& indices, uint32_t width,
                  uint32_t height, bool flips, const std::string& tileset = "");

// Shared by every program's tests.
using runner::expectRefusal;
using runner::expectSuccess;
using runner::filesIn;

// --- pictures read by their colours ------------------------------------------

// A picture as its colours: red, green, blue, alpha a pixel, top row first.
struct Coloured {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
};

// An RGBA PNG (or, without any alpha below 255 and with `rgb`, an RGB PNG)
// of the picture.
std::string pngOf(const Coloured& picture, bool rgb = false);

// The console colour nearest an 8-bit colour, channel by channel: levels
// 0, 85, 170, 255 in 00BBGGRR, or on the Game Gear multiples of 17 in
// 0000BBBBGGGGRRRR. Worked out here by distance, not by formula.
unsigned nearestColour(uint8_t r, uint8_t g, uint8_t b, bool gameGear = false);

// The palette file's colours: a byte each, or two little-endian ones.
std::vector<unsigned> paletteColours(const std::string& palette, bool gameGear = false);

// Checks that TILES, MAP and the palette draw the picture by its colours:
// each opaque pixel its nearest console colour, each transparent one (alpha
// below 128) entry 0 of its palette; no tile made twice, also flipped; a
// cell in the sprite palette only when the background palette's colours do
// not hold it.
void expectDrawnByColours(const Outputs& o, const Coloured& picture, bool gameGear = false);

// The colour set of each cell, reading order, by nearest console colour:
// bit k for the k-th colour first seen; transparency, when there is any, is
// the colour numbered `transparent` (else -1).
std::vector<uint64_t> cellColourSets(const Coloured& picture, int& transparent,
                                     size_t& colours, bool gameGear = false);

// The first cell, reading order, at which the cells so far cannot be shared
// out over two palettes of 16 (transparency in both), or -1 when all can:
// every assignment of the distinct sets that no other holds, tried with a
// memory of the states refuted.
long firstCellWithoutChoice(const std::vector<uint64_t>& cells, int transparent);

// tilemap's refusal for that cell, after "tilemap: IMAGE: ".
std::string noChoiceMessage(const std::vector<uint64_t>& cells, int transparent, size_t colours,
                            uint32_t width, long cell);

// When the brute force finds no choice of palettes for the picture (run on
// as dir/image), checks that the run was refused at that cell and returns
// true; false when a choice exists and the outputs are the caller's to check.
bool refusedWithoutChoice(const Outputs& o, const Coloured& picture, const runner::TempDir& dir);

}  // namespace tilemaptest
