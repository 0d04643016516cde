// How cells become tiles and entries: reuse as drawn, then flipped left to
// right, upside down and both, the lowest number first; the tileset, the
// base, the sprite palette, priority, and the limit on tile numbers.
#include <random>

#include "png_writer.hpp"
#include "tilemap_support.hpp"

namespace tilemaptest {
namespace {

// The cases rely on A, B and C staying different from each other and from each other's flips, and
// on A differing from its own flips. FlippedAcross expects 0x200 for the mirrored A; a cell equal
// to its mirror would already be found as drawn and give 0.
const Cell A = lopsided(1);
const Cell B = lopsided(2);
const Cell C = lopsided(3);

// The order of the two flips does not matter: either way the pixel at x, y lands at 7 - x, 7 - y.
Cell both(const Cell& cell) { return across(upsideDown(cell)); }

// A cell that is its own left-to-right mirror but not its own upside-down.
Cell mirrored() {
  Cell cell = A;
  for (int y = 0; y < 8; ++y) {
    // Column 4 takes column 3 and column 7 takes column 0. Only columns 4 to 7 are written and
    // only 0 to 3 are read, so working in place is sound.
    for (int x = 4; x < 8; ++x) cell[size_t(8 * y + x)] = cell[size_t(8 * y + 7 - x)];
  }
  return cell;
}

// Joins the 32-byte patterns in order, with nothing between them. That is the layout of both the
// tileset file and the tiles output, so the same helper makes inputs and expected results.
std::string patterns(const std::vector<Cell>& cells) {
  std::string out;
  for (const Cell& c : cells) out += patternOf(c);
  return out;
}

// One run and its expected output. In an entry the low 9 bits are the tile number, 0x200 means
// flipped left to right, 0x400 upside down, 0x800 the sprite palette and 0x1000 priority.
struct TilingCase {
  const char* name;
  std::vector<Cell> cells;  // in one row
  // Empty means that no tileset option is passed at all, which is not the same as passing an empty
  // file.
  std::vector<Cell> tileset;
  std::vector<std::string> options;
  std::vector<Cell> tiles;  // expected new tiles
  std::vector<uint16_t> entries;
};

// GoogleTest finds this by its name and prints the case name on a failure; without it the
// parameter would be shown as raw bytes.
void PrintTo(const TilingCase& c, std::ostream* out) { *out << c.name; }

class Tiling : public testing::TestWithParam<TilingCase> {};

// Draws the cells as a bitmap, runs the program on it and compares both outputs. The tiles output
// must hold the new tiles only: a cell matched in the tileset adds an entry but no pattern.
TEST_P(Tiling, GivesTheseTilesAndEntries) {
  const TilingCase& c = GetParam();
  runner::TempDir dir;
  // The parameter is const and shared, so the tileset option is added to a copy.
  std::vector<std::string> options = c.options;
  if (!c.tileset.empty()) {
    runner::writeFile(dir.file("set.bin"), patterns(c.tileset));
    options.push_back("--tileset=" + dir.file("set.bin"));
  }
  // The row is as many cells wide as there are cells, so entry n belongs to cell n.
  const Indexed picture = pictureOf(c.cells, uint32_t(c.cells.size()));
  const Outputs o = runOn(dir, bitmapFile(picture), options);
  expectSuccess(o.result);
  EXPECT_EQ(runner::hex(o.tiles), runner::hex(patterns(c.tiles)));
  EXPECT_EQ(entriesOf(o.map), c.entries);
}

// The way of matching outranks the tile number. In AcrossBeforeUpsideDown tile 0 matches upside
// down and tile 1 left to right; the left-to-right search comes first, so the entry is 1 + 0x200 =
// 0x201. The lowest number decides only among tiles that match in the same way.
// PriorityWithAllBits fills each field: tile 511 is 0x1FF, and with both flips, sprite and
// priority it becomes 0x1FFF. It needs "-m 512" because the default limit of 448 would refuse base
// 511.
INSTANTIATE_TEST_SUITE_P(
    Cases, Tiling,
    testing::Values(
        TilingCase{"IdenticalCellsShareATile", {A, B, A, B}, {}, {}, {A, B}, {0, 1, 0, 1}},
        TilingCase{"FlippedAcross", {A, across(A)}, {}, {}, {A}, {0, 0x200}},
        TilingCase{"UpsideDown", {A, upsideDown(A)}, {}, {}, {A}, {0, 0x400}},
        TilingCase{"BothWays", {A, both(A)}, {}, {}, {A}, {0, 0x600}},
        TilingCase{"NewTileStoredAsDrawn", {across(A), A}, {}, {}, {across(A)}, {0, 0x200}},
        TilingCase{"NoFlipKeepsFlippedCellsApart", {A, across(A), upsideDown(A), both(A)},
                   {}, {"--no-flip"}, {A, across(A), upsideDown(A), both(A)}, {0, 1, 2, 3}},
        TilingCase{"MirroredCellFoundUpsideDownNotBoth", {mirrored(), upsideDown(mirrored())},
                   {}, {}, {mirrored()}, {0, 0x400}},
        TilingCase{"SolidCellsOneTile", {solid(5), solid(5), solid(0)}, {}, {},
                   {solid(5), solid(0)}, {0, 0, 1}},
        TilingCase{"DrawnBeforeFlipped", {A}, {across(A), A}, {}, {}, {1}},
        TilingCase{"AcrossBeforeUpsideDown", {A}, {upsideDown(A), across(A)}, {}, {}, {0x201}},
        TilingCase{"UpsideDownBeforeBoth", {A}, {both(A), upsideDown(A)}, {}, {}, {0x401}},
        TilingCase{"BothWhenNothingElse", {A}, {B, both(A)}, {}, {}, {0x601}},
        TilingCase{"LowestOfEqualTiles", {A}, {B, A, A}, {}, {}, {1}},
        TilingCase{"LowestOfEqualFlippedTiles", {A}, {B, across(A), across(A)}, {}, {}, {0x201}},
        TilingCase{"TilesetHoldsThemAll", {B, A}, {A, B}, {}, {}, {1, 0}},
        TilingCase{"NewTilesNumberedAfterTileset", {B, A, C}, {A}, {}, {B, C}, {1, 0, 2}},
        TilingCase{"NoFlipWithTileset", {A}, {across(A)}, {"--no-flip"}, {A}, {1}},
        TilingCase{"BaseNumbersTheTileset", {B, A}, {A}, {"--base=256"}, {B}, {257, 256}},
        TilingCase{"BaseWithoutTileset", {A, B, A}, {}, {"-b", "100"}, {A, B}, {100, 101, 100}},
        TilingCase{"SpritePaletteSharesPatterns", {A, sprite(A)}, {}, {}, {A}, {0, 0x800}},
        TilingCase{"SpritePaletteFlipped", {A, sprite(across(A))}, {}, {}, {A}, {0, 0xA00}},
        TilingCase{"SpriteCellFirst", {sprite(A), A}, {}, {}, {A}, {0x800, 0}},
        TilingCase{"PriorityEverywhere", {A, B}, {}, {"--priority"}, {A, B}, {0x1000, 0x1001}},
        TilingCase{"PriorityWithAllBits", {A, sprite(both(A))}, {}, {"--priority", "-b", "511",
                   "-m", "512"}, {A}, {0x11FF, 0x1FFF}}),
    [](const testing::TestParamInfo<TilingCase>& info) { return std::string(info.param.name); });

// Rows of cells come one after the other, each left to right.
TEST(TilingOrder, CellsInReadingOrder) {
  runner::TempDir dir;
  // Three cells a row, so across(B) opens the second row. B is tile 1, which makes its entry
  // 0x201, and the second A adds no tile, so lopsided(4) becomes tile 3.
  const Outputs o = runOn(dir, bitmapFile(pictureOf({A, B, C, across(B), A, lopsided(4)}, 3)));
  expectSuccess(o.result);
  EXPECT_EQ(o.tiles, patterns({A, B, C, lopsided(4)}));
  EXPECT_EQ(entriesOf(o.map), (std::vector<uint16_t>{0, 1, 2, 0x201, 0, 3}));
}

TEST(TilingOrder, EmptyPictureGivesEmptyFiles) {
  runner::TempDir dir;
  const Outputs o = runOn(dir, bitmapFile(pictureOf({}, 1)), {}, true);
  expectSuccess(o.result);
  // Checked on its own because an empty result does not by itself show that the file was written.
  EXPECT_TRUE(runner::exists(dir.file("tiles.bin")));
  EXPECT_EQ(o.tiles, "");
  EXPECT_EQ(o.map, "");
  // With no cells, none uses the sprite palette, so only the background's 16 colours are written.
  EXPECT_EQ(o.palette.size(), 16u);
}

// --- priority mask ---------------------------------------------------------

struct MaskCase {
  const char* name;
  // Matched to the picture by position; the picture is A, B, A, C in every case.
  std::vector<Cell> mask;  // same layout as the picture: 4 cells in a row
  std::vector<std::string> options;
  std::vector<uint16_t> entries;
};

// Gives the case name in failure messages, as for TilingCase.
void PrintTo(const MaskCase& c, std::ostream* out) { *out << c.name; }

// The pixel at x, y is element 8 * y + x, so 7, 7 is the last one, element 63.
Cell onePixel(unsigned index, int x, int y) {
  Cell cell = solid(0);
  cell[size_t(8 * y + x)] = uint8_t(index);
  return cell;
}

class PriorityMask : public testing::TestWithParam<MaskCase> {};

// The picture is fixed and gives 0, 1, 0, 2 without a mask, so a case can differ from that only in
// the 0x1000 bit.
TEST_P(PriorityMask, SetsBitWhereMaskHasNonZeroIndex) {
  runner::TempDir dir;
  const Indexed mask = pictureOf(GetParam().mask, 4);
  runner::writeFile(dir.file("mask.bmp"), bitmapFile(mask));
  std::vector<std::string> options = GetParam().options;
  options.push_back("--priority-mask=" + dir.file("mask.bmp"));
  const Outputs o = runOn(dir, bitmapFile(pictureOf({A, B, A, C}, 4)), options);
  expectSuccess(o.result);
  EXPECT_EQ(entriesOf(o.map), GetParam().entries);
}

// The single pixel at 7, 7 shows that a cell is looked at down to its last pixel. Index 16 has its
// low 4 bits clear, so a check on those bits alone would miss it. PriorityOptionSetsTheRest shows
// that option and mask add up: a zero mask cell does not take priority away.
INSTANTIATE_TEST_SUITE_P(
    Cases, PriorityMask,
    testing::Values(
        MaskCase{"AllZero", {solid(0), solid(0), solid(0), solid(0)}, {}, {0, 1, 0, 2}},
        MaskCase{"OnePixelInSecondCell", {solid(0), onePixel(1, 7, 7), solid(0), solid(0)}, {},
                 {0, 0x1001, 0, 2}},
        MaskCase{"HighIndexCounts", {onePixel(200, 0, 0), solid(0), solid(0), onePixel(16, 3, 4)},
                 {}, {0x1000, 1, 0, 0x1002}},
        MaskCase{"WholeMaskSet", {solid(9), solid(9), solid(9), solid(9)}, {},
                 {0x1000, 0x1001, 0x1000, 0x1002}},
        MaskCase{"PriorityOptionSetsTheRest", {solid(0), onePixel(1, 0, 0), solid(0), solid(0)},
                 {"--priority"}, {0x1000, 0x1001, 0x1000, 0x1002}}),
    [](const testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

TEST(PriorityMaskFile, PngMaskReadLikeTheImage) {
  runner::TempDir dir;
  pngtest::Picture mask;
  mask.width = 16;
  mask.height = 8;
  // One bit a pixel allows two indices, hence the two colours in plte; the 128 samples are 16 x 8
  // pixels.
  mask.bitDepth = 1;
  mask.samples.assign(128, 0);
  mask.samples[15] = 1;  // top row, last pixel: in cell 1
  mask.plte = {0, 0, 0, 255, 255, 255};
  runner::writeFile(dir.file("mask.png"), pngtest::encode(mask));
  const Outputs o = runOn(dir, bitmapFile(pictureOf({A, B}, 2)),
                          {"--priority-mask", dir.file("mask.png")});
  expectSuccess(o.result);
  EXPECT_EQ(entriesOf(o.map), (std::vector<uint16_t>{0, 0x1001}));
}

TEST(PriorityMaskFile, OtherSizeRefused) {
  runner::TempDir dir;
  runner::writeFile(dir.file("mask.bmp"), bitmapFile(pictureOf({A, A, A}, 3)));
  // An earlier map is put in place so that the last check can show a refused run leaves it alone.
  runner::writeFile(dir.file("map.bin"), earlier);
  const Outputs o = runOn(dir, bitmapFile(pictureOf({A, B, A, C}, 2)),
                          {"--priority-mask=" + dir.file("mask.bmp")});
  expectRefusal(o.result, "tilemap: " + dir.file("mask.bmp") +
                              ": its size 24 x 8 is not the image's 16 x 16");
  EXPECT_EQ(o.map, earlier);
}

// --- palette ---------------------------------------------------------------

uint8_t colourByte(const std::vector<uint8_t>& rgb, size_t n) {
  // Entries past the end of the table count as black, so callers may ask for 16 or 32 colours of a
  // shorter one.
  if (3 * n + 2 >= rgb.size()) return 0;
  // Each 8-bit channel is cut to 0 to 3, with red in bits 0-1, green in 2-3 and blue in 4-5. Red
  // 128, green 64, blue 255 gives 2 + 4 + 48 = 0x36.
  return uint8_t((rgb[3 * n + 2] / 64) << 4 | (rgb[3 * n + 1] / 64) << 2 | rgb[3 * n] / 64);
}

std::string colourBytes(const std::vector<uint8_t>& rgb, size_t count) {
  std::string out;
  for (size_t n = 0; n < count; ++n) out.push_back(char(colourByte(rgb, n)));
  return out;
}

TEST(Palette, SixteenColoursForTheBackgroundPalette) {
  runner::TempDir dir;
  const Indexed picture = pictureOf({A, B}, 2);
  const Outputs o = runOn(dir, bitmapFile(picture), {}, true);
  expectSuccess(o.result);
  EXPECT_EQ(runner::hex(o.palette), runner::hex(colourBytes(picture.rgb, 16)));
}

// A single sprite cell is enough: tileCells keeps one flag for the whole picture, and it stays set
// once a cell has set it.
TEST(Palette, ThirtyTwoWhenACellUsesTheSpritePalette) {
  runner::TempDir dir;
  const Indexed picture = pictureOf({A, sprite(B)}, 2);
  const Outputs o = runOn(dir, bitmapFile(picture), {}, true);
  expectSuccess(o.result);
  EXPECT_EQ(runner::hex(o.palette), runner::hex(colourBytes(picture.rgb, 32)));
}

TEST(Palette, NeverCutAtABlackGroup) {
  runner::TempDir dir;
  // Entries 0 to 31 black, the rest bright: tilecut would write nothing.
  std::vector<uint8_t> rgb(32 * 3, 0);
  // These bright entries lie beyond the 32 that may be written, so one of them in the output would
  // show up as a non-zero byte.
  for (int n = 32; n < 256; ++n) rgb.insert(rgb.end(), {255, 255, 255});
  const Outputs o = runOn(dir, bitmapFile(pictureOf({sprite(A), A}, 2, rgb)), {}, true);
  expectSuccess(o.result);
  // The comparison covers the length too, so a palette cut short fails even though all its bytes
  // are zero.
  EXPECT_EQ(o.palette, std::string(32, '\0'));
}

TEST(Palette, EntriesThePngLacksAreBlack) {
  runner::TempDir dir;
  pngtest::Picture png;
  png.width = 8;
  png.height = 8;
  png.bitDepth = 2;
  for (int n = 0; n < 64; ++n) png.samples.push_back(uint8_t(n % 4));
  png.plte = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  const Outputs o = runOn(dir, pngtest::encode(png), {}, true);
  expectSuccess(o.result);
  // Red, green, blue and white, each channel at its full value of 3; the 12 entries that the PNG
  // does not define follow as zeros.
  std::string expected = {0x03, 0x0C, 0x30, 0x3F};
  expected.resize(16, '\0');
  EXPECT_EQ(runner::hex(o.palette), runner::hex(expected));
}

// --- refused cells -----------------------------------------------------------

Cell withPixel(Cell cell, int x, int y, unsigned index) {
  cell[size_t(8 * y + x)] = uint8_t(index);
  return cell;
}

struct BadCell {
  const char* name;
  std::vector<Cell> cells;  // two cells a row
  std::string reason;       // after "tilemap: IMAGE: "
};

void PrintTo(const BadCell& c, std::ostream* out) { *out << c.name; }

class RefusedCell : public testing::TestWithParam<BadCell> {};

// With two cells a row, the third cell starts at x 0, y 8. Only the tiles file exists beforehand:
// it must keep its content, and no map may appear beside it.
TEST_P(RefusedCell, NamedByItsPosition) {
  runner::TempDir dir;
  runner::writeFile(dir.file("tiles.bin"), earlier);
  const Outputs o = runOn(dir, bitmapFile(pictureOf(GetParam().cells, 2)));
  expectRefusal(o.result, "tilemap: " + dir.file("image") + ": " + GetParam().reason);
  EXPECT_EQ(o.tiles, earlier);
  EXPECT_FALSE(runner::exists(dir.file("map.bin")));
}

// Added straight after the position, hence the leading space; the text must match the message in
// cutByIndex word for word.
const std::string mixes = " mixes indices 0-15 and 16-31 (background and sprite palettes)";

// FirstBadCellInReadingOrder has two mixed cells, and only the first is named because tileCells
// stops there.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedCell,
    testing::Values(
        BadCell{"OneSpriteIndexInBackgroundCell", {A, withPixel(A, 3, 5, 17)},
                "the cell at x 8, y 0" + mixes},
        BadCell{"OneBackgroundIndexInSpriteCell", {A, B, withPixel(sprite(A), 7, 7, 15)},
                "the cell at x 0, y 8" + mixes},
        BadCell{"FirstBadCellInReadingOrder",
                {A, withPixel(A, 0, 0, 20), withPixel(sprite(A), 0, 0, 2)},
                "the cell at x 8, y 0" + mixes}),
    [](const testing::TestParamInfo<BadCell>& info) { return std::string(info.param.name); });

// --- the limit on tile numbers -------------------------------------------

// `count` cells of random indices 0 to 15: all different, also flipped.
std::vector<Cell> randomCells(size_t count, unsigned seed) {
  // The standard fixes the numbers mt19937 gives for a seed, so each run draws the same cells.
  std::mt19937 random(seed);
  std::vector<Cell> cells;
  for (size_t n = 0; n < count; ++n) {
    Cell cell(64);
    for (uint8_t& index : cell) index = uint8_t(random() % 16);
    cells.push_back(cell);
  }
  return cells;
}

struct LimitCase {
  const char* name;
  size_t newCells;
  // These tiles are drawn as well, yet they must count as tileset tiles and not as new ones.
  size_t tilesetTiles;  // also drawn in the picture, after the new cells
  std::vector<std::string> options;
  std::string reason;  // "" when it fits
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class TileLimit : public testing::TestWithParam<LimitCase> {};

// Makes new cells and tileset cells in one go, checks how many new tiles they need, then expects
// either a full tiles file or a refusal that leaves the earlier map and creates no tiles file.
TEST_P(TileLimit, RefusedNamingHowManyAreNeeded) {
  const LimitCase& c = GetParam();
  runner::TempDir dir;
  std::vector<Cell> cells = randomCells(c.newCells + c.tilesetTiles, 7);
  // The tileset is the tail of the same random cells, so the picture uses each of its tiles as
  // drawn.
  const std::vector<Cell> tileset(cells.end() - long(c.tilesetTiles), cells.end());
  std::vector<std::string> options = c.options;
  if (c.tilesetTiles > 0) {
    runner::writeFile(dir.file("set.bin"), patterns(tileset));
    options.push_back("-s" + dir.file("set.bin"));
  }
  const Indexed picture = pictureOf(cells, uint32_t(cells.size()));
  // Guards the premise of the case: if two random cells matched, even flipped, fewer tiles would
  // be needed and the expected numbers would be wrong. ASSERT stops the test there.
  ASSERT_EQ(countTiles(picture.indices, picture.width, picture.height, true, patterns(tileset)),
            c.newCells);
  runner::writeFile(dir.file("map.bin"), earlier);
  const Outputs o = runOn(dir, bitmapFile(picture), options);
  if (c.reason.empty()) {
    expectSuccess(o.result);
    EXPECT_EQ(o.tiles.size(), 32 * c.newCells);
    return;
  }
  expectRefusal(o.result, "tilemap: " + dir.file("image") + ": too many tiles: " + c.reason);
  EXPECT_EQ(o.map, earlier);
  EXPECT_FALSE(runner::exists(dir.file("tiles.bin")));
}

// The limit is on base + tileset + new tiles, and reaching it exactly is allowed. BaseCounts needs
// 510 + 0 + 3 = 513, one more than 512, while EveryNumber uses 0 to 511, all that the 9 bits of an
// entry can hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, TileLimit,
    testing::Values(
        LimitCase{"DefaultFits448", 448, 0, {}, ""},
        LimitCase{"Default449", 449, 0, {},
                  "449 needed (base 0 + 0 from the tileset + 449 new), at most 448"},
        LimitCase{"MaxTilesFits", 3, 0, {"-m", "3"}, ""},
        LimitCase{"MaxTilesOneOver", 3, 0, {"-m", "2"},
                  "3 needed (base 0 + 0 from the tileset + 3 new), at most 2"},
        LimitCase{"BaseCounts", 3, 0, {"-b", "510", "-m", "512"},
                  "513 needed (base 510 + 0 from the tileset + 3 new), at most 512"},
        LimitCase{"BaseAtLimit", 1, 0, {"--base=448"},
                  "449 needed (base 448 + 0 from the tileset + 1 new), at most 448"},
        LimitCase{"TilesetCounts", 2, 2, {"-m", "3"},
                  "4 needed (base 0 + 2 from the tileset + 2 new), at most 3"},
        LimitCase{"TilesetAloneTooMany", 0, 3, {"-m", "2"},
                  "3 needed (base 0 + 3 from the tileset + 0 new), at most 2"},
        LimitCase{"EveryNumber", 512, 0, {"-m", "512"}, ""}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// Numbers from the base up are only refused when a tile needs one.
TEST(TileLimitEmpty, NoTilesNeedNoNumbers) {
  runner::TempDir dir;
  // Base 500 is already above the default limit of 448, but tileCells compares them only when its
  // table holds at least one tile.
  const Outputs o = runOn(dir, bitmapFile(pictureOf({}, 1)), {"--base=500"});
  expectSuccess(o.result);
  EXPECT_EQ(o.map, "");
}

TEST(Tileset, LengthNotAWholeNumberOfTilesRefused) {
  // Lengths below one tile, on both sides of 32, and one short of 96. Each gets its own directory,
  // so the file list checked below belongs to that run alone.
  for (size_t length : {1u, 31u, 33u, 95u}) {
    runner::TempDir dir;
    runner::writeFile(dir.file("set.bin"), std::string(length, '\x11'));
    const Outputs o = runOn(dir, bitmapFile(pictureOf({A}, 1)), {"-s", dir.file("set.bin")});
    expectRefusal(o.result, "tilemap: " + dir.file("set.bin") + ": length " +
                                std::to_string(length) +
                                " bytes is not a whole number of 32-byte tiles");
    // Only the two input files remain: the refusal comes before any output is created.
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"image", "set.bin"}));
  }
}

// Here the option is given with a file of 0 bytes, a case Tiling skips; 0 is a whole number of
// tiles, so numbering still starts at 0.
TEST(Tileset, EmptyTilesetIsNoTiles) {
  runner::TempDir dir;
  runner::writeFile(dir.file("set.bin"), "");
  const Outputs o = runOn(dir, bitmapFile(pictureOf({A, B}, 2)), {"-s", dir.file("set.bin")});
  expectSuccess(o.result);
  EXPECT_EQ(entriesOf(o.map), (std::vector<uint16_t>{0, 1}));
}

}  // namespace
}  // namespace tilemaptest
