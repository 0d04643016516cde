// The sample art, converted by the built tilecut and cellswap, shown by the
// viewer ROM in MAME and read back from the screenshot, against the
// screen worked out straight from the picture and the Mega Drive map; and a
// short palette file, whose missing colours show black.
#include <gtest/gtest.h>

#include "runner.hpp"
#include "sample_art.hpp"
#include "screen.hpp"
#include "checks.hpp"

namespace {

struct Converted {
  std::string patterns, palette, names;
};

// Runs the two converters on the sample art the way a user would.
Converted convertSample(const runner::TempDir& dir) {
  Converted c{dir.file("sample.ptn"), dir.file("sample.pal"), dir.file("sample.names")};
  std::string bmp = dir.file("sample.bmp"), map = dir.file("sample.mdmap");
  runner::writeFile(bmp, sampleArt::bitmapFile());
  runner::writeFile(map, sampleArt::megaDriveMapFile());
  struct Run {
    const char* program;
    std::string in, out;
  };
  for (const Run& run : {Run{TILECUT_BIN, bmp, c.patterns}, Run{TILECUT_BIN, bmp, c.palette},
                         Run{CELLSWAP_BIN, map, c.names}}) {
    runner::Result r = runner::run(run.program, {run.in, run.out});
    EXPECT_EQ(r.status, 0) << run.program << " " << run.out << ": " << r.out << r.err;
  }
  return c;
}

std::vector<std::uint8_t> expectedScreen() {
  return screen::expected(sampleArt::pictureIndices(), sampleArt::colourTable(),
                          sampleArt::megaDriveMap());
}

std::vector<std::uint8_t> shoot(const runner::TempDir& dir, const Converted& c) {
  return screen::shoot(dir, c.patterns, c.palette, c.names);
}

int differencesReported(const std::vector<std::uint8_t>& shot) {
  return screen::differencesReported(shot, expectedScreen());
}

// Visible cells whose map word names `tile` (low 8 bits of the tile number).
int visibleUses(int tile) {
  std::vector<std::uint16_t> map = sampleArt::megaDriveMap();
  int uses = 0;
  for (int i = 0; i < sampleArt::mapWidth * screen::height / 8; ++i) uses += (map[i] & 0xFF) == tile;
  return uses;
}

class ViewerScreen : public viewerChecks::NeedsScreenshots {};

TEST_F(ViewerScreen, ConvertedSampleShowsAsWorkedOutFromSource) {
  runner::TempDir dir;
  Converted c = convertSample(dir);
  // 32 colours: the picture's first two groups, cut at the black third one.
  ASSERT_EQ(runner::readFile(c.palette).size(), 32u);
  ASSERT_EQ(runner::readFile(c.names).size(), 2u * sampleArt::mapWidth * sampleArt::mapHeight);
  std::vector<std::uint8_t> shot = shoot(dir, c);
  ASSERT_FALSE(shot.empty());
  EXPECT_EQ(differencesReported(shot), 0);
}

TEST_F(ViewerScreen, DamagedPatternByteShowsInEveryCellOfItsTile) {
  runner::TempDir dir;
  Converted c = convertSample(dir);
  // Tile 0, row 3, plane 1: every pixel of that row changes its colour
  // index, and the 16 colours differ, so each use of the tile shows 8 wrong
  // pixels whatever its flips.
  std::string ptn = runner::readFile(c.patterns);
  ASSERT_GT(ptn.size(), 13u);
  ptn[3 * 4 + 1] = static_cast<char>(ptn[3 * 4 + 1] ^ 0xFF);
  runner::writeFile(c.patterns, ptn);
  std::vector<std::uint8_t> shot = shoot(dir, c);
  ASSERT_FALSE(shot.empty());
  ASSERT_GT(visibleUses(0), 0);
  EXPECT_EQ(differencesReported(shot), 8 * visibleUses(0));
}

// Two tiles: tile 0 all colour index 1, tile 1 all index 0.
std::string twoPlainTiles() {
  std::string tiles(64, '\0');
  for (int row = 0; row < 8; ++row) tiles[4 * row] = '\xFF';  // plane 0 of tile 0
  return tiles;
}

TEST_F(ViewerScreen, ShortPaletteLoadsWhatItHasTheRestBlack) {
  runner::TempDir dir;
  std::string patterns = dir.file("two.ptn"), palette = dir.file("two.pal"), names = dir.file("two.names");
  runner::writeFile(patterns, twoPlainTiles());
  const std::uint8_t red = 0x03, green = 0x0C;
  runner::writeFile(palette, runner::bytes({red, green}));
  // Row 0: tile 0 in the background palette, then in the sprite palette
  // (bit 11), in turn; row 1 the same with tile 1. A map of two rows: the
  // screenshot is its 256 x 16 pixels.
  std::string table;
  for (int tile = 0; tile < 2; ++tile) {
    for (int x = 0; x < 32; ++x) table += runner::bytes({tile, x % 2 ? 0x08 : 0x00});
  }
  runner::writeFile(names, table);
  // Entry 0 red, entry 1 green, 16 and 17 black.
  std::vector<std::uint8_t> want(screen::width * 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < screen::width; ++x) {
      bool sprite = x / 8 % 2 == 1;
      want[y * screen::width + x] = sprite ? 0x00 : (y < 8 ? green : red);
    }
  }
  screen::Shot shot = screen::shootSized(dir, patterns, palette, names, {}, screen::width, 16);
  ASSERT_FALSE(shot.pixels.empty());
  EXPECT_EQ(screen::differencesReported(shot.pixels, want), 0);
  EXPECT_EQ(shot.err, "");
}

}  // namespace
