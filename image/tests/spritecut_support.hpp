// Running the built spritecut, and reading what it wrote the plain way:
// the FRAMES tables parsed from the binary file (or the C source) as their
// format says, and every frame drawn back from them and the TILES file,
// pixel by pixel, to compare with the sheet.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "expect.hpp"
#include "runner.hpp"

namespace spritetest {

inline const std::string spritecut = SPRITECUT_BIN;

// A sheet as a painter sees it: indices top row first, and the colour
// table as red, green, blue per entry (missing entries black).
struct Sheet {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> indices;
  std::vector<uint8_t> rgb;
};

// A sheet of the given size, all index 0, with a colour table of 256
// different colours.
Sheet blankSheet(uint32_t width, uint32_t height);
void paint(Sheet& sheet, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
           uint8_t index);

// The 8-bit bitmap file of the sheet.
std::string bitmapOf(const Sheet& sheet);

// A real sheet from the fixtures (indexed PNG or 8-bit bitmap), or an
// empty sheet with the reason in `missing` when it is not there.
Sheet fixtureSheet(const std::string& name, std::string& missing);

// One sprite of a table, as the console's SMS_addMetaSprite reads it.
struct Triple {
  int dx, dy;
  unsigned tile;
  bool operator==(const Triple& o) const { return dx == o.dx && dy == o.dy && tile == o.tile; }
};
using Table = std::vector<Triple>;

// The tables of a binary FRAMES file: n 16-bit little-endian offsets, then
// the tables, each ended by 0x80. Fails the test on a malformed file.
std::vector<Table> tablesOf(const std::string& frames);

// The arrays of a C FRAMES file, NAME_0, NAME_1, ..., as their bytes.
std::vector<std::string> sourceArrays(const std::string& source, const std::string& name);

// How the sheet was cut.
struct Cutting {
  uint32_t frameWidth = 0, frameHeight = 0;  // 0: the whole sheet
  bool tall = false;
  unsigned base = 0;
  int originX = 0, originY = 0;
};

// Each frame drawn back from the tiles and its table onto its place in
// the sheet: the entry of every pixel a sprite draws (not 0), -1 where
// none does. Fails the test when a table names a tile that is not there,
// when sprites draw over each other, or when a sprite draws outside its
// frame.
std::vector<int> redraw(const std::string& tiles, const std::vector<Table>& tables,
                        const Sheet& sheet, const Cutting& cutting);

// TILES holds each sprite's pattern once (32 bytes a tile, 64 a tall
// pair): no two the same, each named by some table, the tables' numbers
// the base plus a whole number of sprites.
void expectDistinctAndUsed(const std::string& tiles, const std::vector<Table>& tables,
                           const Cutting& cutting);

// The entry each pixel of an indexed sheet (indices 0 to 15) must be
// drawn with: its index, or -1 for index 0.
std::vector<int> expectedOf(const Sheet& sheet);

// Compares a redraw with what is expected, naming the first few pixels
// that differ.
void expectSameDrawing(const std::vector<int>& drawn, const std::vector<int>& expected,
                       uint32_t width, const std::string& what);

struct Outcome {
  runner::Result result;
  std::string tiles, frames, header, palette;  // "" when not there
};

// Runs spritecut [OPTIONS] SHEET TILES FRAMES in `dir`: SHEET dir/sheet
// holding `sheet`, TILES dir/TILES-NAME, FRAMES dir/FRAMES-NAME (its ".h"
// beside it read too); with `palette`, also --palette=dir/palette.bin.
Outcome runOn(const runner::TempDir& dir, const std::string& sheet,
          const std::vector<std::string>& options = {}, bool palette = false,
          const std::string& framesName = "frames.bin",
          const std::string& tilesName = "tiles.bin");

// Options for a cutting: --frame, --tall, --base, --origin as given.
std::vector<std::string> optionsOf(const Cutting& cutting);

// Shared by every program's tests.
using runner::expectRefusal;
using runner::expectSuccess;
using runner::filesIn;

}  // namespace spritetest
