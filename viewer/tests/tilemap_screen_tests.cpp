// The background sample (one screen drawn from a few patterns, placed
// flipped and in both palettes) converted by the built tilemap, shown by
// smsview in MAME and read back from the screenshot, against the picture
// itself in its colours: the tiles at the base tilemap numbered them from,
// given with --base or worked out from the name table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <set>

#include "background_art.hpp"
#include "runner.hpp"
#include "screen.hpp"
#include "checks.hpp"

namespace {

constexpr int cellCount = backgroundArt::cellsAcross * backgroundArt::cellsDown;
constexpr int hFlipBit = 0x0200, vFlipBit = 0x0400, spritePaletteBit = 0x0800;

struct Mapped {
  std::string tiles, palette, map;
};

// Runs tilemap on the background picture the way a user would, numbering
// the tiles from `base`.
Mapped mapBackground(const runner::TempDir& dir, int base) {
  std::string bmp = dir.file("background.bmp");
  runner::writeFile(bmp, backgroundArt::bitmapFile());
  Mapped m{dir.file("background.tiles"), dir.file("background.pal"), dir.file("background.map")};
  runner::Result r = runner::run(TILEMAP_BIN, {"-p", m.palette, "-b", std::to_string(base), bmp,
                                               m.tiles, m.map});
  EXPECT_EQ(r.status, 0) << r.err;
  return m;
}

std::vector<std::uint16_t> entriesOf(const std::string& map) {
  std::string bytes = runner::readFile(map);
  std::vector<std::uint16_t> entries;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    entries.push_back(static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  return entries;
}

using Pattern = std::array<std::uint8_t, 64>;

// Low four bits of a cell's pixels, flipped left to right and/or upside down.
Pattern cellPattern(const std::vector<std::uint8_t>& indices, int cell, bool h, bool v) {
  Pattern p{};
  int left = cell % backgroundArt::cellsAcross * 8, top = cell / backgroundArt::cellsAcross * 8;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      int sx = left + (h ? 7 - x : x), sy = top + (v ? 7 - y : y);
      p[y * 8 + x] = indices[static_cast<size_t>(sy) * backgroundArt::width + sx] & 15;
    }
  }
  return p;
}

// The same pattern for every cell whose pattern matches another's in some
// flip: the least of its four flips.
Pattern flipClass(const std::vector<std::uint8_t>& indices, int cell) {
  return std::min({cellPattern(indices, cell, false, false), cellPattern(indices, cell, true, false),
                   cellPattern(indices, cell, false, true), cellPattern(indices, cell, true, true)});
}

// Tiles a flip-matching converter needs for the picture, counted by brute
// force over every cell.
size_t tilesNeeded() {
  std::vector<std::uint8_t> indices = backgroundArt::pictureIndices();
  std::set<Pattern> classes;
  for (int cell = 0; cell < cellCount; ++cell) classes.insert(flipClass(indices, cell));
  return classes.size();
}

std::vector<std::uint8_t> pictureScreen() {
  return screen::throughColourTable(backgroundArt::pictureIndices(), backgroundArt::colourTable());
}

class TilemapScreen : public viewerChecks::NeedsScreenshots {};

struct Base {
  const char* name;
  int tilemapBase;
  std::vector<std::string> smsviewOptions;
};

void PrintTo(const Base& b, std::ostream* os) { *os << b.name; }

class TilemapScreenAtBase : public TilemapScreen, public testing::WithParamInterface<Base> {};

// The converted picture uses every flip and both palettes, so the screen
// can only match when the viewer honours all of them.
void expectFlipsAndBothPalettes(const std::vector<std::uint16_t>& entries) {
  const int bitsLooked = hFlipBit | vFlipBit | spritePaletteBit;
  auto uses = [&](int bits) {
    return std::count_if(entries.begin(), entries.end(),
                         [&](std::uint16_t e) { return (e & bitsLooked) == bits; });
  };
  for (int flips : {0, hFlipBit, vFlipBit, hFlipBit | vFlipBit}) {
    EXPECT_GT(uses(flips), 0) << "flip bits " << flips;
    EXPECT_GT(uses(flips | spritePaletteBit), 0) << "flip bits " << flips << ", sprite palette";
  }
}

TEST_P(TilemapScreenAtBase, PictureShowsPixelForPixel) {
  const Base& b = GetParam();
  runner::TempDir dir;
  Mapped m = mapBackground(dir, b.tilemapBase);
  size_t tiles = tilesNeeded();
  ASSERT_EQ(tiles, static_cast<size_t>(backgroundArt::patternCount));
  ASSERT_EQ(runner::readFile(m.tiles).size(), 32 * tiles);
  ASSERT_EQ(runner::readFile(m.palette).size(), 32u);
  std::vector<std::uint16_t> entries = entriesOf(m.map);
  ASSERT_EQ(entries.size(), static_cast<size_t>(cellCount));
  for (std::uint16_t e : entries) {
    ASSERT_GE(e & 0x1FF, b.tilemapBase);
    ASSERT_LT(e & 0x1FF, b.tilemapBase + static_cast<int>(tiles));
  }
  expectFlipsAndBothPalettes(entries);
  std::vector<std::uint8_t> shot = screen::shoot(dir, m.tiles, m.palette, m.map, b.smsviewOptions);
  ASSERT_FALSE(shot.empty());
  EXPECT_EQ(screen::differencesReported(shot, pictureScreen()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Bases, TilemapScreenAtBase,
    testing::Values(Base{"Base0ByDefault", 0, {}},
                    Base{"Base256ByDefault", 256, {}},
                    // The last tile lands at 447, just below the name table.
                    Base{"Base400Given", 400, {"--base", "400"}}),
    [](const testing::TestParamInfo<Base>& info) { return info.param.name; });

// Tiles numbered from 255: one tile below 256, so the default base is 0 and
// the tiles land at 0-47, where no entry looks. Every entry then selects a
// cleared tile: colour index 0 of its palette.
TEST_F(TilemapScreen, OneEntryBelowTile256MakesTheDefaultBase0) {
  runner::TempDir dir;
  Mapped m = mapBackground(dir, 255);
  std::vector<std::uint16_t> entries = entriesOf(m.map);
  ASSERT_EQ(entries.size(), static_cast<size_t>(cellCount));
  ASSERT_EQ(std::count_if(entries.begin(), entries.end(), [](std::uint16_t e) { return (e & 0x1FF) < 256; }),
            std::count_if(entries.begin(), entries.end(), [](std::uint16_t e) { return (e & 0x1FF) == 255; }));
  ASSERT_TRUE(std::any_of(entries.begin(), entries.end(), [](std::uint16_t e) { return (e & 0x1FF) == 255; }));
  std::vector<std::uint8_t> indices = backgroundArt::pictureIndices();
  std::vector<sampleArt::Rgb> table = backgroundArt::colourTable();
  std::vector<std::uint8_t> want(screen::width * screen::height);
  for (size_t i = 0; i < want.size(); ++i) {
    int x = static_cast<int>(i % screen::width) / 8 * 8, y = static_cast<int>(i / screen::width) / 8 * 8;
    bool sprite = indices[static_cast<size_t>(y) * screen::width + x] >= 16;
    want[i] = screen::codeOf(table[sprite ? 16 : 0]);
  }
  std::vector<std::uint8_t> shot = screen::shoot(dir, m.tiles, m.palette, m.map);
  ASSERT_FALSE(shot.empty());
  EXPECT_EQ(screen::differencesReported(shot, want), 0);
}

// A damaged byte in one of tilemap's files, and the pixels it must change.
struct Damage {
  const char* name;
  std::function<void(const Mapped&)> apply;
  std::function<int()> pixelsChanged;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

void flipBits(const std::string& path, size_t at, int bits) {
  std::string s = runner::readFile(path);
  ASSERT_LT(at, s.size());
  s[at] = static_cast<char>(s[at] ^ bits);
  runner::writeFile(path, s);
}

// Tile 0 is the pattern of cell 0 as drawn: each cell of its flip class shows
// it. Row 3, plane 1 inverted changes the index of 8 pixels in each such
// cell (row 3 or 4 as flipped), and the 16 colours of a palette all differ.
int cellsShowingTile0() {
  std::vector<std::uint8_t> indices = backgroundArt::pictureIndices();
  Pattern first = flipClass(indices, 0);
  int cells = 0;
  for (int cell = 0; cell < cellCount; ++cell) cells += flipClass(indices, cell) == first;
  return cells;
}

int pixelsOfIndex(int index) {
  std::vector<std::uint8_t> indices = backgroundArt::pictureIndices();
  return static_cast<int>(std::count(indices.begin(), indices.end(), index));
}

// Pixels of a cell whose colour differs between the two palettes.
int pixelsChangingPaletteIn(int cell) {
  std::vector<std::uint8_t> indices = backgroundArt::pictureIndices();
  std::vector<sampleArt::Rgb> table = backgroundArt::colourTable();
  int left = cell % backgroundArt::cellsAcross * 8, top = cell / backgroundArt::cellsAcross * 8;
  int count = 0;
  for (int y = top; y < top + 8; ++y) {
    for (int x = left; x < left + 8; ++x) {
      int index = indices[static_cast<size_t>(y) * screen::width + x];
      count += screen::codeOf(table[index]) != screen::codeOf(table[index ^ 16]);
    }
  }
  return count;
}

constexpr int damagedCell = 100;

class TilemapScreenDamaged : public TilemapScreen, public testing::WithParamInterface<Damage> {};

TEST_P(TilemapScreenDamaged, ChangesTheScreenWhereItShould) {
  runner::TempDir dir;
  Mapped m = mapBackground(dir, 0);
  GetParam().apply(m);
  int want = GetParam().pixelsChanged();
  ASSERT_GT(want, 0);
  std::vector<std::uint8_t> shot = screen::shoot(dir, m.tiles, m.palette, m.map);
  ASSERT_FALSE(shot.empty());
  EXPECT_EQ(screen::differencesReported(shot, pictureScreen()), want);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TilemapScreenDamaged,
    testing::Values(
        Damage{"PatternRowOfTile0", [](const Mapped& m) { flipBits(m.tiles, 3 * 4 + 1, 0xFF); },
               [] { return 8 * cellsShowingTile0(); }},
        Damage{"SpritePaletteColour21", [](const Mapped& m) { flipBits(m.palette, 21, 0x3F); },
               [] { return pixelsOfIndex(21); }},
        Damage{"PaletteBitOfOneEntry",
               [](const Mapped& m) { flipBits(m.map, 2 * damagedCell + 1, spritePaletteBit >> 8); },
               [] { return pixelsChangingPaletteIn(damagedCell); }}),
    [](const testing::TestParamInfo<Damage>& info) { return info.param.name; });

}  // namespace
