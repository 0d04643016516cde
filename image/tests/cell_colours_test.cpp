// Gathering a picture's colours from its bands, and the palettes' order.
#include <gtest/gtest.h>

#include "bitmap_kinds.hpp"
#include "cell_colours.hpp"
#include "cell_palettes.hpp"
#include "png_writer.hpp"
#include "runner.hpp"

namespace {

using bmpkinds::Art;
using bmpkinds::Colour;
using smsimage::CellColours;
using smsimage::Console;

// Writes the bytes to a file because the reader works from a FILE. Gathering runs only if open
// succeeded, and the file is closed after it, since the bands are read during gathering. EXPECT is
// used as ASSERT cannot stand in a function that returns a value.
CellColours gather(const std::string& bytes, Console console = Console::masterSystem) {
  runner::TempDir dir;
  runner::writeFile(dir.file("picture"), bytes);
  FILE* file = std::fopen(dir.file("picture").c_str(), "rb");
  smsimage::PictureReader reader;
  CellColours colours;
  smsimage::PictureFault fault = reader.open(file);
  if (!smsimage::failed(fault)) fault = smsimage::gatherCellColours(reader, console, colours);
  std::fclose(file);
  EXPECT_FALSE(smsimage::failed(fault));
  return colours;
}

// A 16 x 8 true-colour picture from a colour per pixel.
std::string rgbaPng(const std::vector<Colour>& pixels) {
  // Needs 128 colours, row by row; the picture is two 8 x 8 cells side by side.
  pngtest::Picture p;
  p.width = 16;
  p.height = 8;
  p.colorType = pngtest::rgbaType;
  for (const Colour& c : pixels) p.samples.insert(p.samples.end(), {c.r, c.g, c.b, c.a});
  return pngtest::encode(p);
}

// On the Master System's levels 0, 85, 170 and 255, red, blue and green are exact; nearRed rounds
// to red, its channels moving by 15, 20 and 30.
const Colour red{255, 0, 0, 255}, blue{0, 0, 255, 255}, clear{9, 9, 9, 0}, nearRed{240, 20, 30, 255},
    green{0, 170, 0, 255};

TEST(Gathered, NumbersInTheOrderFirstSeenAndEachCellsSet) {
  std::vector<Colour> pixels(128, red);
  pixels[3] = blue;        // cell 0, row 0
  pixels[16 + 9] = clear;  // cell 1, row 1
  pixels[16 * 7 + 8] = nearRed;
  pixels[16 * 5 + 1] = green;
  const CellColours c = gather(rgbaPng(pixels));
  ASSERT_EQ(c.colours.size(), 4u);
  // Two bits a channel with red lowest: full red is 3, full blue 3 << 4 = 0x30, and green 170 is
  // level 2, so 2 << 2 = 0x08.
  EXPECT_EQ(c.colours[0].colour, 0x03);
  EXPECT_EQ(c.colours[1].colour, 0x30);
  EXPECT_TRUE(c.colours[2].transparent);
  EXPECT_EQ(c.transparent, 2);
  EXPECT_EQ(c.colours[3].colour, 0x08);
  EXPECT_EQ((std::vector<int32_t>{c.colours[3].x, c.colours[3].y}), (std::vector<int32_t>{1, 5}));
  EXPECT_EQ(c.opaqueColours(), 3u);
  // Bit n stands for colour number n. Cell 0 has red, blue and green, bits 0, 1 and 3; cell 1 has
  // red and the transparent number 2.
  EXPECT_EQ(c.cellSets, (std::vector<uint64_t>{0b1011, 0b0101}));
  EXPECT_EQ(c.values[3], 1);
  EXPECT_EQ(c.values[16 + 9], 2);
  EXPECT_EQ(c.values[16 * 7 + 8], 0);  // rounds to red
  // One colour moved, by 30 in blue.
  EXPECT_EQ(c.movedColours, 1u);
  EXPECT_EQ(c.largestChange, 30u);
  EXPECT_EQ((std::vector<int32_t>{c.firstMovedX, c.firstMovedY}), (std::vector<int32_t>{8, 7}));
}

TEST(Gathered, GameGearLevels) {
  std::vector<Colour> pixels(128, Colour{17, 34, 255, 255});
  pixels[5] = Colour{18, 34, 250, 255};  // moved, by 5 in blue
  const CellColours c = gather(rgbaPng(pixels), Console::gameGear);
  ASSERT_EQ(c.colours.size(), 1u);
  // Four bits a channel in steps of 17: 17, 34, 255 are levels 1, 2, 15, giving 1 + (2 << 4) + (15
  // << 8). Pixel 5 rounds to the same colour.
  EXPECT_EQ(c.colours[0].colour, 0xF21);
  EXPECT_EQ(c.movedColours, 1u);
  EXPECT_EQ(c.largestChange, 5u);
}

TEST(Gathered, IndexedPictureCopiedThenNumberedByItsColours) {
  Art art;
  art.width = 16;
  art.height = 8;
  art.table = {Colour{0, 0, 0, 255}, Colour{255, 255, 255, 255}, Colour{10, 5, 0, 255},
               Colour{250, 250, 250, 255}, Colour{1, 2, 3, 4}};
  for (int n = 0; n < 128; ++n) art.indices.push_back(uint8_t(n % 4));
  CellColours c = gather(bmpkinds::bitmapFile(art, bmpkinds::Kind{}));
  EXPECT_TRUE(c.indexed);
  EXPECT_FALSE(c.numbered);
  EXPECT_EQ(c.largestIndex, 3u);
  EXPECT_EQ(c.values[2], 2);  // the index itself
  EXPECT_TRUE(c.colours.empty());
  // Numbering rounds the table's colours, so indices 0 and 2 share black and 1 and 3 share white,
  // and values change from indices to numbers. The largest change is the 10 in entry 2's red.
  smsimage::numberColours(c);
  EXPECT_TRUE(c.numbered);
  EXPECT_EQ(c.colours.size(), 2u);  // black and white; index 4 unused
  EXPECT_EQ(c.numberOfIndex[2], 0);
  EXPECT_EQ(c.numberOfIndex[3], 1);
  EXPECT_EQ(c.numberOfIndex[4], smsimage::noNumber);
  EXPECT_EQ(c.movedColours, 2u);
  EXPECT_EQ(c.largestChange, 10u);
  EXPECT_EQ(c.values[2], 0);
  EXPECT_EQ(c.values[3], 1);
  EXPECT_EQ(c.cellSets, (std::vector<uint64_t>{0b11, 0b11}));
}

// Order: first seen in each palette's cells, pixel rows top to bottom;
// transparency entry 0 of both.
TEST(Order, FirstSeenInEachPalettesCells) {
  std::vector<Colour> pixels(128, red);
  pixels[9] = blue;           // cell 1 (sprite), row 0
  pixels[16 * 2 + 2] = green;  // cell 0, row 2
  pixels[16 * 1 + 15] = clear;
  CellColours c = gather(rgbaPng(pixels));
  smsimage::numberColours(c);
  // Cell 0 takes the background palette, cell 1 the sprite palette.
  const smsimage::CellPalettes p = smsimage::orderPalettes(c, {0, 1});
  // numbers: red 0, blue 1, transparent 2, green 3
  EXPECT_EQ(p.colours[0], (std::vector<uint16_t>{0, 0x03, 0x08}));
  EXPECT_EQ(p.colours[1], (std::vector<uint16_t>{0, 0x03, 0x30}));
  EXPECT_EQ(p.entryOf[0][3], 2);
  EXPECT_EQ(p.entryOf[1][1], 2);
  EXPECT_EQ(p.entryOf[1][2], 0);
  EXPECT_TRUE(p.spriteUsed());
}

TEST(Given, FirstPaletteHoldingTheCellAndMisses) {
  std::vector<Colour> pixels(128, red);
  pixels[9] = blue;
  CellColours c = gather(rgbaPng(pixels));
  std::vector<uint16_t> given(32, 0);
  given[4] = 0x03;   // red in the background palette
  given[16] = 0x30;  // blue
  given[17] = 0x03;  // and red in the sprite palette
  smsimage::GivenFit fit = smsimage::fitGivenPalettes(c, given);
  ASSERT_TRUE(fit.fits);
  // Both palettes hold red, so cell 0 takes the first; cell 1 also needs blue, which only the
  // sprite palette has. With no transparent pixel in the picture, blue may sit at entry 0.
  EXPECT_EQ(fit.palettes.ofCell, (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ(fit.palettes.entryOf[0][0], 4);
  EXPECT_EQ(fit.palettes.entryOf[1][0], 1);
  EXPECT_EQ(fit.palettes.entryOf[1][1], 0);
  // Only 16: blue's cell fits none.
  given.resize(16);
  given[5] = 0x30;
  fit = smsimage::fitGivenPalettes(c, given);
  EXPECT_TRUE(fit.fits);
  given[5] = 0;
  fit = smsimage::fitGivenPalettes(c, given);
  EXPECT_FALSE(fit.fits);
  EXPECT_EQ(fit.missingColour, 1);
  // Both colours held, but in different palettes only.
  given.assign(32, 0x3F);
  // The 0x3F filler is white, which no pixel uses. Each colour has a palette, but cell 1 needs
  // both in one, so no colour is reported missing and the cell is named instead.
  given[1] = 0x03;
  given[20] = 0x30;
  fit = smsimage::fitGivenPalettes(c, given);
  EXPECT_FALSE(fit.fits);
  EXPECT_EQ(fit.missingColour, -1);
  EXPECT_EQ(fit.cell, 1u);
}

TEST(Given, TransparencyIsEntryZeroAndNoOpaqueColourTakesIt) {
  std::vector<Colour> pixels(128, red);
  // Being the first pixel, the transparent one is number 0 and red is number 1.
  pixels[0] = clear;
  CellColours c = gather(rgbaPng(pixels));
  std::vector<uint16_t> given(16, 0x3F);
  given[0] = 0x03;
  smsimage::GivenFit fit = smsimage::fitGivenPalettes(c, given);
  EXPECT_FALSE(fit.fits);
  EXPECT_EQ(fit.missingColour, 1);  // red: only at entry 0
  given[7] = 0x03;
  fit = smsimage::fitGivenPalettes(c, given);
  ASSERT_TRUE(fit.fits);
  EXPECT_EQ(fit.palettes.entryOf[0][1], 7);
  EXPECT_EQ(fit.palettes.entryOf[0][0], 0);
}

}  // namespace
