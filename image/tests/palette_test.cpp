// Palette files: one 00BBGGRR byte per colour-table entry, ending before
// the first group of 16 entries that all convert to 0.
#include <gtest/gtest.h>

#include "bitmap_maker.hpp"
#include "reference.hpp"
#include "tilecut_run.hpp"

namespace bmptest {
namespace {

std::string paletteOf(const std::vector<uint32_t>& colors) {
  runner::TempDir dir;
  // The pixels use only indices 0 to 7, yet entries beyond those are still expected in the output:
  // the palette follows the table, not the colours in use.
  Picture p = paint(8, 8, [](int32_t x, int32_t) { return x; });
  p.colors = colors;
  const Outcome run = convert(dir, bmpFile(p), "out.pal");
  expectSuccess(run);
  return run.output;
}

TEST(ColorByte, KeepsTopTwoBitsOfEachChannel) {
  struct Case {
    uint32_t rgb;
    unsigned byte;
  };
  // 0xRRGGBB. Red 255 -> 3, green 128 -> 2, blue 64 -> 1: 01 10 11.
  const Case cases[] = {{0xFF8040, 0x1B}, {0xFFFFFF, 0x3F}, {0x3F3F3F, 0x00},
                        {0xFF0000, 0x03}, {0x00FF00, 0x0C}, {0x0000FF, 0x30},
                        {0x404040, 0x15}, {0xBFBFBF, 0x2A}, {0xC0C0C0, 0x3F}};
  // The white filler keeps every group of 16 from converting to all zeros, so the file has its
  // full 256 bytes and each case can be found at its own index.
  std::vector<uint32_t> colors(256, 0xFFFFFF);
  for (size_t n = 0; n < std::size(cases); ++n) colors[n] = cases[n].rgb;
  const std::string out = paletteOf(colors);
  ASSERT_EQ(out.size(), 256u);
  for (size_t n = 0; n < std::size(cases); ++n) {
    // The inner cast keeps bytes above 0x7F from turning negative; the outer one makes a failure
    // print a number.
    EXPECT_EQ(unsigned(uint8_t(out[n])), cases[n].byte) << std::hex << cases[n].rgb;
  }
}

TEST(ColorByte, ReservedByteIgnored) {
  runner::TempDir dir;
  Picture p = paint(8, 8, [](int32_t, int32_t) { return 0; });
  p.colors.assign(16, 0x000000);
  std::string file = bmpFile(p);
  // The fourth byte of each entry. If it counted towards the colour, the black groups would no
  // longer convert to 0 and the output would not be empty.
  for (size_t n = 0; n < 256; ++n) file[54 + 4 * n + 3] = '\xFF';
  const Outcome run = convert(dir, file, "out.pal");
  expectSuccess(run);
  EXPECT_EQ(run.output, "");
}

struct TrimCase {
  const char* name;
  std::vector<uint32_t> colors;
  size_t length;
};

std::vector<uint32_t> groups(std::initializer_list<uint32_t> perGroup) {
  std::vector<uint32_t> colors;
  // One colour fills a whole group, so two values make 32 entries.
  for (uint32_t c : perGroup) colors.insert(colors.end(), 16, c);
  return colors;
}

class PaletteLength : public testing::TestWithParam<TrimCase> {};

TEST_P(PaletteLength, EndsBeforeFirstAllBlackGroup) {
  const TrimCase& c = GetParam();
  const std::string out = paletteOf(c.colors);
  EXPECT_EQ(out.size(), c.length);
  EXPECT_EQ(runner::hex(out), runner::hex(expectedPalette(c.colors)));
}

std::vector<uint32_t> firstEntryBlack() {
  std::vector<uint32_t> colors(256, 0xFFFFFF);
  colors[0] = 0;
  return colors;
}

std::vector<uint32_t> blackInEveryGroup() {
  std::vector<uint32_t> colors(256, 0);
  // Only the last entry of each group is set, and to the smallest red that counts: 0x40 >> 6 is 1,
  // while 0x3F would give 0. A search that gave up before entry 15 would cut the file short.
  for (size_t n = 15; n < 256; n += 16) colors[n] = 0x400000;
  return colors;
}

// The groups are judged after conversion: 0x3F3F3F is not black but gives 0, so DarkFirstGroup is
// empty although white follows. Groups after the first black one are lost, and 1 << 22 is
// 0x400000, red 0x40, so 15 such groups give 240 bytes.
INSTANTIATE_TEST_SUITE_P(
    Tables, PaletteLength,
    testing::Values(
        TrimCase{"NoBlackGroup", std::vector<uint32_t>(256, 0x808080), 256},
        TrimCase{"BlackGroupInTheMiddle", groups({0xFFFFFF, 0x000000, 0xFF0000}),
                 16},
        TrimCase{"FirstEntryBlackKept", firstEntryBlack(), 256},
        TrimCase{"DarkFirstGroup", groups({0x3F3F3F, 0xFFFFFF}), 0},
        TrimCase{"AllBlack", {}, 0},
        TrimCase{"OneBrightEntryPerGroup", blackInEveryGroup(), 256},
        TrimCase{"LastGroupBlack",
                 groups({1 << 22, 1 << 22, 1 << 22, 1 << 22, 1 << 22, 1 << 22,
                         1 << 22, 1 << 22, 1 << 22, 1 << 22, 1 << 22, 1 << 22,
                         1 << 22, 1 << 22, 1 << 22, 0}),
                 240}),
    [](const testing::TestParamInfo<TrimCase>& info) {
      return std::string(info.param.name);
    });

TEST(PaletteLength, FirstGroupWrittenWholeWithBlackEntry) {
  const std::string out = paletteOf(firstEntryBlack());
  // Ends the test on an empty string, since out.substr(1, 15) would throw.
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0], '\0');
  EXPECT_EQ(out.substr(1, 15), std::string(15, '\x3F'));
}

}  // namespace
}  // namespace bmptest
