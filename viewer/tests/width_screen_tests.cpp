// Pictures of many widths through the built tilemap and smsview --width,
// shown in MAME: the screenshot covers exactly the map's part of the
// screen and equals the picture there, pixel for pixel, whatever the width
// (a 2048-pixel-wide one also seen at three places with --at). The bundled
// background compressed by tilemap (.psgcompr and .stmcompr) shows exactly
// as drawn; a Game Gear picture, in a palette of Game Gear colours made
// here, shows exactly in its 160 x 144 window.
#include <gtest/gtest.h>

#include <algorithm>

#include "checks.hpp"
#include "pictures.hpp"
#include "runner.hpp"
#include "screen.hpp"

namespace {

struct Mapped {
  std::string tiles, palette, map;
};

// tilemap -p on the picture, as a user runs it; the suffixes pick the formats.
Mapped mapPicture(const runner::TempDir& dir, const std::string& picture, const std::string& tiles,
                  const std::string& map) {
  Mapped m{dir.file(tiles), dir.file("picture.pal"), dir.file(map)};
  runner::Result r = runner::run(TILEMAP_BIN, {"-p", m.palette, picture, m.tiles, m.map});
  EXPECT_EQ(r.status, 0) << r.err;
  return m;
}

Mapped mapPicture(const runner::TempDir& dir, const pictures::Picture& picture) {
  std::string bmp = dir.file("picture.bmp");
  runner::writeFile(bmp, pictures::bitmapOf(picture));
  return mapPicture(dir, bmp, "picture.tiles", "picture.map");
}

class PictureScreen : public viewerChecks::NeedsScreenshots {};

struct Width {
  const char* name;
  int cellsAcross, cellsDown;
  int x, y;  // --at, when not 0,0
};

void PrintTo(const Width& w, std::ostream* os) { *os << w.name; }

class PictureScreenOfWidth : public PictureScreen, public testing::WithParamInterface<Width> {};

TEST_P(PictureScreenOfWidth, VisiblePartEqualsThePicture) {
  const Width& w = GetParam();
  runner::TempDir dir;
  pictures::Picture picture = pictures::scattered(w.cellsAcross, w.cellsDown);
  Mapped m = mapPicture(dir, picture);
  std::vector<std::string> options{"--width", std::to_string(w.cellsAcross)};
  if (w.x || w.y) options.insert(options.end(), {"--at", std::to_string(w.x) + "," + std::to_string(w.y)});
  const int across = std::min(w.cellsAcross - w.x, 32), down = std::min(w.cellsDown - w.y, 24);
  screen::Shot shot = screen::shootSized(dir, m.tiles, m.palette, m.map, options, across * 8, down * 8);
  ASSERT_FALSE(shot.pixels.empty());
  EXPECT_EQ(screen::differencesReported(shot.pixels, pictures::codesOf(picture, w.x, w.y, across, down)), 0);
  const bool cut = across < w.cellsAcross || down < w.cellsDown;
  std::string note = "smsview: note: " + m.map + ": the map is " + std::to_string(w.cellsAcross) + " x " +
                     std::to_string(w.cellsDown) + " cells; the screen shows " + std::to_string(across) +
                     " x " + std::to_string(down) + " of them, from cell " + std::to_string(w.x) + "," +
                     std::to_string(w.y) + "\n";
  EXPECT_EQ(shot.err, cut ? note : "");
}

INSTANTIATE_TEST_SUITE_P(
    Widths, PictureScreenOfWidth,
    testing::Values(Width{"Width8", 1, 24, 0, 0}, Width{"Width160", 20, 20, 0, 0},
                    Width{"Width248", 31, 24, 0, 0}, Width{"Width256", 32, 24, 0, 0},
                    Width{"Width264IsCut", 33, 24, 0, 0}, Width{"Width2048IsCut", 256, 32, 0, 0},
                    Width{"Width2048At100And5", 256, 32, 100, 5},
                    Width{"Width2048AtItsRightEdge", 256, 32, 224, 8},
                    Width{"Width2048AtItsBottomRightCorner", 256, 32, 250, 20}),
    [](const testing::TestParamInfo<Width>& info) { return info.param.name; });

// The bundled background written by tilemap in each of its formats (tiles
// and map endings paired so that every one is shown) shows exactly as drawn.
struct Packing {
  const char* name;
  const char* tiles;
  const char* map;
};

void PrintTo(const Packing& p, std::ostream* os) { *os << p.name; }

class CompressedBackground : public PictureScreen, public testing::WithParamInterface<Packing> {};

TEST_P(CompressedBackground, ShowsAsDrawn) {
  runner::TempDir dir;
  Mapped m = mapPicture(dir, BACKGROUND_PNG, std::string("background") + GetParam().tiles,
                        std::string("background") + GetParam().map);
  std::string problem;
  std::vector<std::uint8_t> drawn = screen::rgbOfPng(BACKGROUND_PNG, 256, 192, problem);
  ASSERT_EQ(problem, "");
  screen::Shot shot = screen::shootSized(dir, m.tiles, m.palette, m.map, {}, 256, 192, true);
  ASSERT_FALSE(shot.pixels.empty());
  EXPECT_EQ(screen::differencesReported(shot.pixels, drawn), 0);
  EXPECT_EQ(shot.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Formats, CompressedBackground,
    testing::Values(Packing{"PsGaidenAndStm", ".psgcompr", ".stmcompr"},
                    Packing{"Stc0AndZx7", ".stc0compr", ".zx7"},
                    Packing{"Stc4AndAplib", ".stc4compr", ".aplib"},
                    Packing{"Zx7AndRaw", ".zx7", ".map"},
                    Packing{"AplibAndStm", ".aplib", ".stmcompr"}),
    [](const testing::TestParamInfo<Packing>& info) { return info.param.name; });

// Tiles of 1 and 2 bits a pixel: a picture in two (four) of the sample's
// colours shows exactly, the 1-bit one with the two values tilemap names.
TEST_F(PictureScreen, OneAndTwoBitTilesShowAsDrawn) {
  for (const int bits : {1, 2}) {
    SCOPED_TRACE(std::to_string(bits) + " bits a pixel");
    runner::TempDir dir;
    pictures::Picture picture = pictures::scattered(12, 6);
    for (std::uint8_t& index : picture.indices) index = bits == 1 ? (index & 1 ? 5 : 2) : index & 3;
    std::string bmp = dir.file("picture.bmp");
    runner::writeFile(bmp, pictures::bitmapOf(picture));
    const std::string ending = bits == 1 ? ".1bpp" : ".2bpp";
    Mapped m = mapPicture(dir, bmp, "picture" + ending, "picture.map");
    std::vector<std::string> options = {"--width", "12"};
    if (bits == 1) options.insert(options.end(), {"--1bpp", "2,5"});
    screen::Shot shot = screen::shootSized(dir, m.tiles, m.palette, m.map, options, 96, 48);
    ASSERT_FALSE(shot.pixels.empty()) << shot.err;
    EXPECT_EQ(screen::differencesReported(shot.pixels, pictures::codesOf(picture, 0, 0, 12, 6)), 0);
    EXPECT_EQ(shot.err, "");
  }
}

// 32 Game Gear colours, each channel's 16 levels all used in each palette.
std::vector<int> gameGearLevels(int entry) {
  return {(entry * 5 + 1) % 16, (entry * 3 + 7) % 16, (entry * 11 + 2) % 16};
}

std::string gameGearPalette() {
  std::string bytes;
  for (int entry = 0; entry < 32; ++entry) {
    std::vector<int> l = gameGearLevels(entry);
    bytes += runner::bytes({l[1] << 4 | l[0], l[2]});  // 0000BBBB GGGGRRRR, low byte first
  }
  return bytes;
}

TEST_F(PictureScreen, GameGearPictureShowsInItsWindow) {
  runner::TempDir dir;
  pictures::Picture picture = pictures::scattered(20, 18);
  Mapped m = mapPicture(dir, picture);
  runner::writeFile(m.palette, gameGearPalette());
  std::vector<std::uint8_t> want;
  for (std::uint8_t index : picture.indices) {
    for (int level : gameGearLevels(index)) want.push_back(std::uint8_t(level * 17));
  }
  screen::Shot shot = screen::shootSized(dir, m.tiles, m.palette, m.map, {"--gg", "--width", "20"}, 160, 144, true);
  ASSERT_FALSE(shot.pixels.empty());
  EXPECT_EQ(screen::differencesReported(shot.pixels, want), 0);
  EXPECT_EQ(shot.err, "");
}

}  // namespace
