// How spritecut cuts a sheet, on sheets small enough to know every byte:
// the grid, empty cells, frames in reading order, patterns shared across
// frames (only identical ones; tall pairs only whole), the origin and the
// base, the palette of an indexed sheet and of one read by its colours,
// and the compressed TILES ending.
#include "aplib_decoder.hpp"
#include "bpp_decoder.hpp"
#include "psg_decoder.hpp"
#include "stc0_decoder.hpp"
#include "stc4_decoder.hpp"
#include "zx7_decoder.hpp"
#include "png_expect.hpp"
#include "spritecut_support.hpp"

namespace {

using namespace spritetest;

// The 32-byte pattern of an 8 x 8 block of one index.
std::string solidTile(uint8_t index) {
  return pngtest::tilesOf(std::vector<uint8_t>(64, index), 8, 8);
}

// The pattern of an 8 x 8 block of index 0 but for one pixel.
std::string dotTile(uint32_t x, uint32_t y, uint8_t index) {
  std::vector<uint8_t> cell(64, 0);
  cell[8 * y + x] = index;
  return pngtest::tilesOf(cell, 8, 8);
}

TEST(SpritecutCutting, CellsWithoutOpaquePixelsMakeNoSprite) {
  Sheet s = blankSheet(24, 16);
  paint(s, 0, 0, 8, 8, 1);   // cell 0,0 solid
  paint(s, 19, 10, 1, 1, 2); // one pixel in cell 16,8
  // Cell 8,0 holds index 0 only, cell 0,8 too.
  runner::TempDir dir;
  const Outcome r = runOn(dir, bitmapOf(s));
  expectSuccess(r.result);
  EXPECT_EQ(runner::hex(r.frames), "02 00 00 00 00 10 08 01 80");
  EXPECT_EQ(r.tiles, solidTile(1) + dotTile(3, 2, 2));
}

TEST(SpritecutCutting, FramesInReadingOrderAndPatternsSharedAcrossThem) {
  // Four 8 x 8 frames in a 2 x 2 sheet: index 1, 2 / 1, blank. The third
  // frame is the first again and shares its tile; the fourth has none.
  Sheet s = blankSheet(16, 16);
  paint(s, 0, 0, 8, 8, 1);
  paint(s, 8, 0, 8, 8, 2);
  paint(s, 0, 8, 8, 8, 1);
  runner::TempDir dir;
  const Outcome r = runOn(dir, bitmapOf(s), {"--frame=8x8"});
  expectSuccess(r.result);
  EXPECT_EQ(runner::hex(r.frames),
            "08 00 0c 00 10 00 14 00 00 00 00 80 00 00 01 80 00 00 00 80 80");
  EXPECT_EQ(r.tiles, solidTile(1) + solidTile(2));
}

TEST(SpritecutCutting, FlippedPatternsAreNotShared) {
  // The console cannot flip a sprite: a dot and its mirror are two tiles.
  Sheet s = blankSheet(16, 8);
  paint(s, 1, 3, 1, 1, 4);
  paint(s, 8 + 6, 3, 1, 1, 4);
  runner::TempDir dir;
  const Outcome r = runOn(dir, bitmapOf(s));
  expectSuccess(r.result);
  EXPECT_EQ(runner::hex(r.frames), "02 00 00 00 00 08 00 01 80");
  EXPECT_EQ(r.tiles, dotTile(1, 3, 4) + dotTile(6, 3, 4));
}

TEST(SpritecutCutting, TallPairsAreSharedOnlyWhole) {
  // Three 8 x 16 columns: A over B, A over C, A over B. The second pair
  // shares its top with the first but not its bottom: a pair of its own.
  Sheet s = blankSheet(24, 16);
  for (uint32_t x : {0u, 8u, 16u}) paint(s, x, 0, 8, 8, 1);
  paint(s, 0, 8, 8, 8, 2);
  paint(s, 8, 8, 8, 8, 3);
  paint(s, 16, 8, 8, 8, 2);
  runner::TempDir dir;
  const Outcome r = runOn(dir, bitmapOf(s), {"--tall", "--base=6"});
  expectSuccess(r.result);
  EXPECT_EQ(runner::hex(r.frames), "02 00 00 00 06 08 00 08 10 00 06 80");
  EXPECT_EQ(r.tiles, solidTile(1) + solidTile(2) + solidTile(1) + solidTile(3));
}

TEST(SpritecutCutting, TallCellWithOnlyItsBottomOpaqueIsOnePair) {
  Sheet s = blankSheet(8, 32);
  paint(s, 2, 12, 1, 1, 7);  // bottom half of the first pair
  runner::TempDir dir;
  const Outcome r = runOn(dir, bitmapOf(s), {"--tall"});
  expectSuccess(r.result);
  EXPECT_EQ(runner::hex(r.frames), "02 00 00 00 00 80");
  EXPECT_EQ(r.tiles, solidTile(0) + dotTile(2, 4, 7));
}

TEST(SpritecutCutting, OffsetsRunFromTheOriginSignedAndTilesFromTheBase) {
  // Two 16 x 16 frames, each all four cells, origin at the feet.
  Sheet s = blankSheet(32, 16);
  paint(s, 0, 0, 32, 16, 9);
  runner::TempDir dir;
  const Outcome r = runOn(dir, bitmapOf(s), {"-f", "16x16", "-o", "8,16", "-b", "200"});
  expectSuccess(r.result);
  // dx -8, 0; dy -16, -8; one tile, 200, for all.
  EXPECT_EQ(runner::hex(r.frames),
            "04 00 11 00 f8 f0 c8 00 f0 c8 f8 f8 c8 00 f8 c8 80 "
            "f8 f0 c8 00 f0 c8 f8 f8 c8 00 f8 c8 80");
  EXPECT_EQ(r.tiles, solidTile(9));
}

TEST(SpritecutCutting, AnIndexedSheetKeepsItsIndicesAndColourTable) {
  Sheet s = blankSheet(8, 8);
  paint(s, 0, 0, 4, 8, 15);
  paint(s, 4, 0, 4, 8, 1);
  for (size_t n = 0; n < 16; ++n) {
    s.rgb[3 * n] = uint8_t(n * 17);        // red 0, 17, ... 255
    s.rgb[3 * n + 1] = uint8_t(255 - n * 17);
    s.rgb[3 * n + 2] = uint8_t(n < 8 ? 0 : 192);
  }
  runner::TempDir dir;
  const Outcome r = runOn(dir, bitmapOf(s), {}, true);
  expectSuccess(r.result);
  std::vector<uint8_t> table(s.rgb.begin(), s.rgb.begin() + 48);
  EXPECT_EQ(runner::hex(r.palette), runner::hex(pngtest::colourBytesOf(table)));
  EXPECT_EQ(r.palette.size(), 16u);
  std::vector<uint8_t> cell(64);
  for (size_t n = 0; n < 64; ++n) cell[n] = n % 8 < 4 ? 15 : 1;
  EXPECT_EQ(r.tiles, pngtest::tilesOf(cell, 8, 8));
}

TEST(SpritecutCutting, ASheetWithIndicesPast15IsReadByItsColours) {
  // Indices 40, 200 and 41; 41 has 40's colour on the console (the nearest
  // level of each channel), so the palette has two colours, in the order
  // they are met: 200's (first pixel) then 40's. Red 0x40 and 0x50 are no
  // console levels: the one warning says so.
  Sheet s = blankSheet(8, 8);
  paint(s, 0, 0, 8, 8, 40);
  paint(s, 0, 0, 1, 1, 200);
  paint(s, 7, 7, 1, 1, 41);
  for (uint8_t index : {40, 41, 200}) {
    const bool second = index == 41;
    s.rgb[3 * index] = index == 200 ? 255 : uint8_t(second ? 0x50 : 0x40);  // red
    s.rgb[3 * index + 1] = 0;
    s.rgb[3 * index + 2] = index == 200 ? 0 : 255;                       // blue
  }
  runner::TempDir dir;
  const Outcome r = runOn(dir, bitmapOf(s), {}, true);
  EXPECT_EQ(r.result.status, 0);
  EXPECT_EQ(r.result.err, "spritecut: " + dir.file("sheet") +
                              ": warning: 2 colours moved to the nearest Master System colour, "
                              "by at most 21 in a channel\n");
  // 00BBGGRR: 200 is red 3 -> 0x03; 40 and 41 are blue 3, red 1 -> 0x31.
  EXPECT_EQ(runner::hex(r.palette), "00 03 31 00 00 00 00 00 00 00 00 00 00 00 00 00");
  std::vector<uint8_t> cell(64, 2);
  cell[0] = 1;
  EXPECT_EQ(r.tiles, pngtest::tilesOf(cell, 8, 8));
}

TEST(SpritecutCutting, MoreThan15OpaqueColoursAreRefused) {
  // Indices 16 to 31, each a colour of its own on the console.
  Sheet s = blankSheet(16, 8);
  for (uint32_t n = 0; n < 16; ++n) {
    paint(s, n, 0, 1, 8, uint8_t(16 + n));
    s.rgb[3 * (16 + n)] = uint8_t(85 * (n & 3));
    s.rgb[3 * (16 + n) + 1] = uint8_t(85 * (n >> 2));
    s.rgb[3 * (16 + n) + 2] = 0;
  }
  runner::TempDir dir;
  const Outcome r = runOn(dir, bitmapOf(s));
  expectRefusal(r.result, "spritecut: " + dir.file("sheet") +
                              ": 16 opaque colours, more than the 15 a sprite palette holds");
  EXPECT_EQ(filesIn(dir), std::vector<std::string>{"sheet"});
  // Fifteen fit.
  paint(s, 15, 0, 1, 8, 16);
  expectSuccess(runOn(dir, bitmapOf(s)).result);
}

// What each compressed ending's loader writes for a whole file.
std::vector<uint8_t> unpacked(const std::string& ending, const std::vector<uint8_t>& stream) {
  if (ending == ".psgcompr") return smsdecode::decodePsg(stream);
  if (ending == ".stc0compr") return smsdecode::decodeStc0(stream);
  if (ending == ".stc4compr") return smsdecode::decodeStc4(stream).bytes;
  if (ending == ".zx7") return smsdecode::decodeZx7(stream);
  return smsdecode::decodeAplib(stream, smsdecode::AplibLoader::VramCarrySet);
}

TEST(SpritecutCutting, CompressedTilesUnpackToTheRawTiles) {
  std::string missing;
  Sheet s = fixtureSheet("candykid_sprites.png", missing);
  if (!missing.empty()) {
    s = blankSheet(32, 32);
    for (uint32_t n = 0; n < 32; ++n) paint(s, n, n, 32 - n, 1, uint8_t(1 + n % 15));
  }
  for (const std::string ending : {".psgcompr", ".stc0compr", ".stc4compr", ".zx7", ".aplib"}) {
    for (bool tall : {false, true}) {
      SCOPED_TRACE(ending + (tall ? " tall" : ""));
      runner::TempDir dir;
      std::vector<std::string> options = {"--frame=16x16"};
      if (tall) options.push_back("--tall");
      const Outcome raw = runOn(dir, bitmapOf(s), options);
      const Outcome packed = runOn(dir, bitmapOf(s), options, false, "frames.bin", "tiles" + ending);
      expectSuccess(packed.result);
      const std::vector<uint8_t> tiles =
          unpacked(ending, std::vector<uint8_t>(packed.tiles.begin(), packed.tiles.end()));
      EXPECT_EQ(std::string(tiles.begin(), tiles.end()), raw.tiles);
      EXPECT_LT(packed.tiles.size(), raw.tiles.size());
      EXPECT_EQ(packed.frames, raw.frames);
    }
  }
}

// 2 bits a pixel hold a sheet of indices 0-3 only; one pixel of index 4
// refuses it, naming where.
TEST(SpritecutCutting, TwoBitTilesOrTheCellThatBreaksThem) {
  Sheet s = blankSheet(16, 8);
  for (uint32_t x = 0; x < 16; ++x) paint(s, x, 0, 1, 8, uint8_t(1 + x % 3));
  runner::TempDir dir;
  const Outcome raw = runOn(dir, bitmapOf(s), {"--frame=8x8"});
  const Outcome two = runOn(dir, bitmapOf(s), {"--frame=8x8"}, false, "frames.bin", "tiles.2bpp");
  expectSuccess(two.result);
  const std::vector<uint8_t> tiles =
      smsdecode::decode2bpp(std::vector<uint8_t>(two.tiles.begin(), two.tiles.end()));
  EXPECT_EQ(std::string(tiles.begin(), tiles.end()), raw.tiles);
  paint(s, 10, 3, 1, 1, 4);
  const Outcome refused = runOn(dir, bitmapOf(s), {"--frame=8x8"}, false, "frames.bin", "tiles.2bpp");
  EXPECT_EQ(refused.result.status, 1);
  EXPECT_NE(refused.result.err.find("spritecut: " + dir.file("tiles.2bpp") + ": "), std::string::npos)
      << refused.result.err;
  EXPECT_NE(refused.result.err.find("x 8, y 0"), std::string::npos) << refused.result.err;
}

TEST(SpritecutCutting, ASheetWithNothingOpaqueHasEmptyTablesAndNoTiles) {
  runner::TempDir dir;
  const Outcome r = runOn(dir, bitmapOf(blankSheet(16, 8)), {"--frame=8x8"});
  expectSuccess(r.result);
  EXPECT_EQ(runner::hex(r.frames), "04 00 05 00 80 80");
  EXPECT_EQ(r.tiles, "");
  EXPECT_TRUE(runner::exists(dir.file("tiles.bin")));
}

struct BadLayout {
  uint32_t width, height;
  std::vector<std::string> options;
  std::string reason;
};

TEST(SpritecutCutting, FramesThatDoNotDivideTheSheetAreRefused) {
  const BadLayout cases[] = {
      {64, 48, {"--frame=24x16"}, "its size 64 x 48 is not a whole number of 24 x 16 frames"},
      {64, 48, {"--frame=16x32"}, "its size 64 x 48 is not a whole number of 16 x 32 frames"},
      {16, 24, {"--tall"}, "its height 24 is not a multiple of 16, as --tall needs"},
  };
  for (const BadLayout& c : cases) {
    SCOPED_TRACE(c.reason);
    runner::TempDir dir;
    Sheet s = blankSheet(c.width, c.height);
    paint(s, 0, 0, 1, 1, 1);
    expectRefusal(runOn(dir, bitmapOf(s), c.options).result,
                  "spritecut: " + dir.file("sheet") + ": " + c.reason);
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"sheet"});
  }
}

}  // namespace
