// Command line: argument count, --help and --version, the output kind chosen
// by the suffix, and the band height arguments.
#include <gtest/gtest.h>

#include "bitmap_maker.hpp"
#include "reference.hpp"
#include "tilecut_run.hpp"

namespace bmptest {
namespace {

// A picture whose every 8x8 tile and every row differ, with all 256 colours
// bright, so a palette file (256 bytes) never looks like patterns.
Picture busyPicture(int32_t width, int32_t height) {
  // Steps of 7 and 13 make neighbours differ, and each new tile adds 3 more: (8, 0) gives 56 + 3 =
  // 59. The mask keeps the index inside the 256-entry table.
  Picture p = paint(width, height, [](int32_t x, int32_t y) {
    return (x * 7 + y * 13 + (x / 8) * 3) & 0xFF;
  });
  // The OR leaves the top bit of each channel set, so no entry converts to 0: entry 0 is 0x808080,
  // which gives 0x2A. A palette file ends before a group of 16 zero bytes, so nothing is cut off
  // here.
  for (uint32_t n = 0; n < 256; ++n) p.colors.push_back(0x808080 | n);
  return p;
}

TEST(CommandLine, TooFewArgumentsRefused) {
  runner::TempDir dir;
  const std::string in = dir.file("in.bmp");
  runner::writeFile(in, bmpFile(busyPicture(8, 8)));
  // The input exists, so the refusal can come only from the count: first no argument, then an
  // image with no output.
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {in}}) {
    const runner::Result r = runner::run(tilecut, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Need more arguments.\n");
    EXPECT_EQ(r.out, "");
  }
}

TEST(CommandLine, HelpPrintsUsageOnStandardOutput) {
  for (const std::string option : {"--help", "-h"}) {
    const runner::Result r = runner::run(tilecut, {option});
    EXPECT_EQ(r.status, 0) << option;
    EXPECT_EQ(r.err, "");
    // rfind from position 0 can match only at the start, so this is a prefix test and the rest of
    // the help may change freely.
    EXPECT_EQ(r.out.rfind("Usage: tilecut IMAGE OUTPUT [HEIGHT...]\n", 0), 0u);
  }
}

TEST(CommandLine, VersionPrintsProgramAndVersion) {
  const runner::Result r = runner::run(tilecut, {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, std::string("tilecut ") + SMS_VERSION + "\n");
}

TEST(CommandLine, HelpBesideOtherArgumentsIsAPath) {
  runner::TempDir dir;
  // With a second argument, --help is the IMAGE path. The error names it, and no output may be
  // left behind.
  const runner::Result r = runner::run(tilecut, {"--help", dir.file("out")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Cannot open BMP file: --help\n");
  EXPECT_FALSE(runner::exists(dir.file("out")));
}

struct SuffixCase {
  const char* outName;
  bool palette;
};

class OutputSuffix : public testing::TestWithParam<SuffixCase> {};

TEST_P(OutputSuffix, ChoosesPaletteOnlyForExactPalEnding) {
  runner::TempDir dir;
  // 16 x 8 pixels make 64 bytes of patterns against 256 of palette, so one kind cannot pass for
  // the other.
  const Picture p = busyPicture(16, 8);
  const Outcome run = convert(dir, bmpFile(p), GetParam().outName);
  expectSuccess(run);
  if (GetParam().palette) {
    EXPECT_EQ(run.output, expectedPalette(p.colors));
  } else {
    EXPECT_EQ(run.output, expectedPatterns(16, 8, p.indices, {}));
  }
}

// The last four characters decide, and case counts: .pal alone is enough, while pal and tilespal
// lack the dot. Other endings give patterns, not an error.
INSTANTIATE_TEST_SUITE_P(
    Paths, OutputSuffix,
    testing::Values(SuffixCase{"tiles.pal", true}, SuffixCase{".pal", true},
                    SuffixCase{"a.b.pal", true}, SuffixCase{"a..pal", true},
                    SuffixCase{"tiles.PAL", false},
                    SuffixCase{"tiles.Pal", false},
                    SuffixCase{"tiles.pal.bak", false},
                    SuffixCase{"tiles.pals", false},
                    SuffixCase{"tiles.pa", false}, SuffixCase{"pal", false},
                    SuffixCase{"tilespal", false},
                    SuffixCase{"tiles.ptn", false}));

// Height arguments that are used, and how they lay out the bands.
struct HeightCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  int32_t rows;
  std::vector<std::string> args;
  // The list may stop above the bottom row, as {12} does for 24 rows; the last height then
  // repeats.
  std::vector<int64_t> bands;  // the bands they mean
};

class HeightArguments : public testing::TestWithParam<HeightCase> {};

TEST_P(HeightArguments, GiveTheseBands) {
  runner::TempDir dir;
  const HeightCase& c = GetParam();
  const Picture p = busyPicture(16, c.rows);
  const Outcome run = convert(dir, bmpFile(p), "out.ptn", c.args);
  expectSuccess(run);
  EXPECT_EQ(run.output, expectedPatterns(16, c.rows, p.indices, c.bands));
  // Half a byte for each pixel whatever the bands, so 16 x 24 gives 192 bytes. This catches lost
  // or repeated rows without relying on expectedPatterns.
  EXPECT_EQ(run.output.size(), size_t(16 * c.rows / 2));
}

// A height is read only while rows remain: with 8 rows, {"8", "x"} is finished after the first
// band and x does no harm. A band that reaches past the bottom is cut, so 16 on 24 rows gives 16
// and 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeightArguments,
    testing::Values(
        HeightCase{"NoneMeansEight", 24, {}, {8, 8, 8}},
        HeightCase{"EightThenSixteen", 24, {"8", "16"}, {8, 16}},
        HeightCase{"LastRepeats", 40, {"16", "8"}, {16, 8, 8, 8}},
        HeightCase{"SixteenCutAtBottom", 24, {"16"}, {16, 8}},
        HeightCase{"UnneededTextNeverRead", 8, {"8", "x"}, {8}},
        HeightCase{"UnneededZeroNeverRead", 8, {"8", "0"}, {8}},
        HeightCase{"UnneededMinusNeverRead", 16, {"16", "-1"}, {16}},
        HeightCase{"TextAfterDigitsIgnored", 24, {"12abc"}, {12}},
        HeightCase{"LeadingSpaceAndPlus", 24, {" +16"}, {16}},
        HeightCase{"LeadingZeros", 16, {"0008"}, {8}},
        HeightCase{"OddHeights", 24, {"3", "5"}, {3, 5}},
        HeightCase{"LargestHeight", 16, {"2147483647"}, {16}},
        // 8 + 2147483647 does not fit 32 bits; the x is still not needed.
        HeightCase{"SumBeyond32Bits", 16, {"8", "2147483647", "x"}, {8, 8}},
        HeightCase{"MoreArgumentsThanBands", 16, {"8", "8", "8", "8"}, {8}}),
    [](const testing::TestParamInfo<HeightCase>& info) {
      return std::string(info.param.name);
    });

struct BadHeightCase {
  const char* name;
  // Decides whether the bad argument is reached: {"8", "x"} is refused for 16 rows but accepted
  // for 8.
  int32_t rows;
  std::vector<std::string> args;
  const char* message;
};

class BadHeightArguments : public testing::TestWithParam<BadHeightCase> {};

TEST_P(BadHeightArguments, AreRefusedWhenNeeded) {
  runner::TempDir dir;
  const BadHeightCase& c = GetParam();
  const Outcome run =
      convert(dir, bmpFile(busyPicture(8, c.rows)), "out.ptn", c.args, true);
  expectRefusal(run, c.message);
}

// These arrays live for the whole run, so the message pointers kept in the cases stay valid.
const char notInteger[] = "A height argument is not integer.\n";
const char minus[] = "A height argument is minus.\n";
const char zero[] = "A height argument is zero.\n";

// Reading stops at the first character that is not a digit, so 0x10 is read as 0 and refused as
// zero. -2147483648 still fits 32 bits and is refused as minus; -2147483649 does not fit and
// counts as no integer.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadHeightArguments,
    testing::Values(
        BadHeightCase{"TextWhenNeeded", 16, {"8", "x"}, notInteger},
        BadHeightCase{"Letters", 8, {"abc"}, notInteger},
        BadHeightCase{"Empty", 8, {""}, notInteger},
        BadHeightCase{"SignAlone", 8, {"-"}, notInteger},
        BadHeightCase{"HexPrefixReadsZero", 8, {"0x10"}, zero},
        BadHeightCase{"Minus", 8, {"-8"}, minus},
        BadHeightCase{"MinusLater", 24, {"8", "-8"}, minus},
        BadHeightCase{"Zero", 8, {"0"}, zero},
        BadHeightCase{"MinusZero", 8, {"-0"}, zero},
        BadHeightCase{"ZeroWhenRowsRemain", 24, {"8", "0", "8"}, zero},
        BadHeightCase{"Above32Bits", 8, {"2147483648"}, notInteger},
        BadHeightCase{"Below32Bits", 8, {"-2147483649"}, notInteger},
        BadHeightCase{"FarAbove64Bits", 8, {"99999999999999999999999"},
                      notInteger},
        BadHeightCase{"LowestInteger", 8, {"-2147483648"}, minus}),
    [](const testing::TestParamInfo<BadHeightCase>& info) {
      return std::string(info.param.name);
    });

TEST(HeightArgumentsForPalette, AreNeverRead) {
  runner::TempDir dir;
  const Picture p = busyPicture(8, 16);
  // For patterns the x alone would be refused, so success here shows that not even the first
  // height is read.
  const Outcome run = convert(dir, bmpFile(p), "out.pal", {"x", "-8", "0"});
  expectSuccess(run);
  EXPECT_EQ(run.output, expectedPalette(p.colors));
}

}  // namespace
}  // namespace bmptest
