// Real sprite sheets from game projects (../shared/fixtures), cut in both
// sprite modes, on the grid and packed: every frame drawn back from TILES
// and FRAMES is the sheet, opaque pixel for opaque pixel, with nothing
// drawn where it is transparent; TILES holds each pattern once.
#include <array>

#include "png_expect.hpp"
#include "png_writer.hpp"
#include "spritecut_support.hpp"

namespace {

using namespace spritetest;

struct RealSheet {
  const char* name;
  uint32_t frameWidth, frameHeight;  // from the pictures: one figure a frame
};

void PrintTo(const RealSheet& sheet, std::ostream* os) { *os << sheet.name; }

const RealSheet realSheets[] = {
    {"candykid_sprites.png", 16, 16},          // 3 x 6 figures
    {"sgdk_platformer_player.png", 24, 24},    // 2 x 3 poses
    {"smslinux_sprites_8bpp.bmp", 16, 16},     // 4 x 4 figures
    {"platformexplorer_run_rght_04.png", 0, 0},  // one frame of a run
};

struct Mode {
  const char* name;
  bool tall, pack;
};

const Mode modes[] = {
    {"8x8 grid", false, false},
    {"8x16 grid", true, false},
    {"8x8 packed", false, true},
    {"8x16 packed", true, true},
};

class RealSheets : public testing::TestWithParam<RealSheet> {};

TEST_P(RealSheets, EveryFrameDrawsTheSheetBackInEachMode) {
  std::string missing;
  const Sheet sheet = fixtureSheet(GetParam().name, missing);
  if (!missing.empty()) GTEST_SKIP() << missing;
  const std::string file = runner::readFile(runner::fixture(std::string("real/image/") + GetParam().name));
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    Cutting c;
    c.frameWidth = GetParam().frameWidth;
    c.frameHeight = GetParam().frameHeight;
    c.tall = mode.tall;
    // The origin at the middle of the frame's bottom, where a figure stands.
    const uint32_t fw = c.frameWidth ? c.frameWidth : sheet.width;
    const uint32_t fh = c.frameHeight ? c.frameHeight : sheet.height;
    c.originX = int(fw / 2);
    c.originY = int(fh);
    c.base = mode.tall ? 64 : 33;
    std::vector<std::string> options = optionsOf(c);
    if (mode.pack) options.push_back("--pack");
    runner::TempDir dir;
    const Outcome r = runOn(dir, file, options, true);
    if (mode.tall && fh % 16 != 0) {
      // 72 rows hold no whole number of frames 16 rows high.
      expectRefusal(r.result, "spritecut: --frame: height " + std::to_string(fh) +
                                  " is not a multiple of 16, as --tall needs");
      continue;
    }
    expectSuccess(r.result);
    const std::vector<Table> tables = tablesOf(r.frames);
    EXPECT_EQ(tables.size(), size_t(sheet.width / fw) * (sheet.height / fh));
    expectSameDrawing(redraw(r.tiles, tables, sheet, c), expectedOf(sheet), sheet.width,
                      GetParam().name);
    expectDistinctAndUsed(r.tiles, tables, c);
    std::vector<uint8_t> table = sheet.rgb;
    table.resize(16 * 3, 0);
    std::string palette = pngtest::colourBytesOf(table);
    palette.resize(16, '\0');
    EXPECT_EQ(runner::hex(r.palette), runner::hex(palette));
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealSheets, testing::ValuesIn(realSheets),
                         [](const testing::TestParamInfo<RealSheet>& info) {
                           std::string name = info.param.name;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace

namespace {

using namespace spritetest;

// The RGBA PNG of a sheet whose entries (0 transparent, 1 up opaque) are
// drawn in the colours given for them, entry 0 with alpha 0.
std::string rgbaOf(const Sheet& entries, const std::vector<std::array<uint8_t, 3>>& colours) {
  pngtest::Picture p;
  p.width = entries.width;
  p.height = entries.height;
  p.colorType = pngtest::rgbaType;
  for (uint8_t e : entries.indices) {
    const std::array<uint8_t, 3>& c = colours.at(e);
    p.samples.insert(p.samples.end(), {c[0], c[1], c[2], uint8_t(e == 0 ? 0 : 255)});
  }
  return pngtest::encode(p);
}

// A true-colour sheet: its alpha gives the transparent pixels, its colours
// the palette (entries in the order first met), and every frame draws it
// back in both modes.
TEST(TrueColourSheet, AlphaIsTransparencyAndColoursMakeThePalette) {
  Sheet entries = blankSheet(32, 32);
  paint(entries, 2, 1, 12, 14, 2);   // first met: entry 1 is the first colour painted later
  paint(entries, 0, 0, 3, 3, 1);
  paint(entries, 18, 4, 10, 20, 3);
  paint(entries, 20, 8, 4, 4, 1);
  // Entries in reading order of first use: 1 at (0,0), 2 at (3,1), 3 at (18,4).
  const std::vector<std::array<uint8_t, 3>> colours = {
      {9, 9, 9}, {255, 0, 0}, {0, 170, 85}, {85, 85, 255}};
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.name);
    runner::TempDir dir;
    Cutting c;
    c.frameWidth = 16;
    c.frameHeight = 16;
    c.tall = m.tall;
    std::vector<std::string> options = optionsOf(c);
    if (m.pack) options.push_back("--pack");
    const Outcome r = runOn(dir, rgbaOf(entries, colours), options, true);
    expectSuccess(r.result);
    // 00BBGGRR: red 0x03, green 2 blue 1 0x18, red 1 green 1 blue 3 0x35.
    EXPECT_EQ(runner::hex(r.palette), "00 03 18 35 00 00 00 00 00 00 00 00 00 00 00 00");
    expectSameDrawing(redraw(r.tiles, tablesOf(r.frames), entries, c), expectedOf(entries),
                      entries.width, m.name);
  }
}

TEST(TrueColourSheet, SixteenOpaqueColoursAreRefused) {
  Sheet entries = blankSheet(16, 8);
  std::vector<std::array<uint8_t, 3>> colours = {{0, 0, 0}};
  for (uint8_t n = 1; n <= 16; ++n) {
    paint(entries, n - 1u, 0, 1, 8, n);
    colours.push_back({uint8_t(85 * (n & 3)), uint8_t(85 * ((n >> 2) & 3)), uint8_t(n == 16 ? 255 : 0)});
  }
  runner::TempDir dir;
  const Outcome r = runOn(dir, rgbaOf(entries, colours));
  expectRefusal(r.result, "spritecut: " + dir.file("sheet") +
                              ": 16 opaque colours, more than the 15 a sprite palette holds");
}

}  // namespace
