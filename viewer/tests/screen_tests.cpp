// The sample art, converted by the built tilecut and cellswap, shown by the
// viewer ROM in mednafen and read back from the screenshot, against the
// screen worked out straight from the picture and the Mega Drive map.
#include <gtest/gtest.h>

#include <cstdio>

#include "runner.hpp"
#include "sample_art.hpp"
#include "screen.hpp"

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

// Screenshot of the converted files; empty when smsview or the PNG failed.
std::vector<std::uint8_t> shoot(const runner::TempDir& dir, const Converted& c) {
  std::string png = dir.file("screen.png");
  runner::Result r = runner::run(SMSVIEW_BIN, {"--screenshot", png,
                                               c.patterns, c.palette, c.names});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::string problem;
  std::vector<std::uint8_t> shot = screen::fromPng(png, problem);
  EXPECT_EQ(problem, "");
  return shot;
}

int differencesReported(const std::vector<std::uint8_t>& shot) {
  int count = screen::differences(shot, expectedScreen());
  std::printf("differing pixels: %d of %d\n", count, screen::width * screen::height);
  return count;
}

// Visible cells whose map word names `tile` (low 8 bits of the tile number).
int visibleUses(int tile) {
  std::vector<std::uint16_t> map = sampleArt::megaDriveMap();
  int uses = 0;
  for (int i = 0; i < sampleArt::mapWidth * screen::height / 8; ++i) uses += (map[i] & 0xFF) == tile;
  return uses;
}

TEST(ViewerScreen, ConvertedSampleShowsAsWorkedOutFromSource) {
  runner::TempDir dir;
  Converted c = convertSample(dir);
  // 32 colours: the picture's first two groups, cut at the black third one.
  ASSERT_EQ(runner::readFile(c.palette).size(), 32u);
  ASSERT_EQ(runner::readFile(c.names).size(), 2u * sampleArt::mapWidth * sampleArt::mapHeight);
  std::vector<std::uint8_t> shot = shoot(dir, c);
  ASSERT_FALSE(shot.empty());
  EXPECT_EQ(differencesReported(shot), 0);
}

TEST(ViewerScreen, DamagedPatternByteShowsInEveryCellOfItsTile) {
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

}  // namespace
