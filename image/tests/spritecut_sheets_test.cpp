// Real sprite sheets from game projects (../shared/fixtures), cut in both
// sprite modes, on the grid and packed: every frame drawn back from TILES
// and FRAMES is the sheet, opaque pixel for opaque pixel, with nothing
// drawn where it is transparent; TILES holds each pattern once.
#include "png_expect.hpp"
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
