// Pattern files: planar row entries, the order of tiles and bands, the cut
// last band, and failures to write.
#include <gtest/gtest.h>

#include "bitmap_maker.hpp"
#include "reference.hpp"
#include "tilecut_run.hpp"

namespace bmptest {
namespace {

// Each 8x8 tile one solid colour index, given row of tiles by row of tiles.
Picture solidTiles(const std::vector<std::vector<unsigned>>& tiles) {
  // The first row of tiles alone sets the width, so the list must not be empty and no row may be
  // shorter than the first: the lookup below is unchecked.
  const int32_t width = int32_t(8 * tiles[0].size());
  const int32_t height = int32_t(8 * tiles.size());
  return paint(width, height, [&](int32_t x, int32_t y) {
    return tiles[size_t(y / 8)][size_t(x / 8)];
  });
}

// The expected file is the tiles' bytes joined with nothing between them, so comparing with it
// fixes the output's length too.
std::string tilesInOrder(const std::vector<unsigned>& order) {
  std::string out;
  for (unsigned index : order) out += solidTile(index);
  return out;
}

// The heights go to convert() as text; the cases with an empty list expect the order that 8-row
// bands give.
struct OrderCase {
  const char* name;
  std::vector<std::vector<unsigned>> tiles;
  std::vector<std::string> heights;
  std::vector<unsigned> order;  // the tiles' indices in file order
};

class TileOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(TileOrder, FollowsBandsThenColumns) {
  runner::TempDir dir;
  const OrderCase& c = GetParam();
  const Outcome run = convert(dir, bmpFile(solidTiles(c.tiles)), "out.ptn",
                          c.heights);
  expectSuccess(run);
  EXPECT_EQ(runner::hex(run.output), runner::hex(tilesInOrder(c.order)));
}

// A band goes column by column, top to bottom within a column. In Square16x16Pairs the 16-row band
// gives column 0 (1, 3), then column 1 (2, 4). EightThenSixteen gives 1, 2 from the first 8 rows,
// then 3, 5 and 4, 6 from the next 16. A height past the picture's end, 64 for 16 rows, makes one
// band of it all.
INSTANTIATE_TEST_SUITE_P(
    Layouts, TileOrder,
    testing::Values(
        OrderCase{"Wide16x8", {{1, 2}}, {}, {1, 2}},
        OrderCase{"Tall8x16", {{1}, {2}}, {}, {1, 2}},
        OrderCase{"Tall8x16OneBand", {{1}, {2}}, {"16"}, {1, 2}},
        OrderCase{"Square16x16", {{1, 2}, {3, 4}}, {}, {1, 2, 3, 4}},
        OrderCase{"Square16x16Pairs", {{1, 2}, {3, 4}}, {"16"}, {1, 3, 2, 4}},
        OrderCase{"Tall8x24Pairs", {{1}, {2}, {3}}, {"16"}, {1, 2, 3}},
        // The band of 16 meets the bottom after 8 rows; both columns of it
        // are encoded.
        OrderCase{"Cut16x24Pairs", {{1, 2}, {3, 4}, {5, 6}}, {"16"},
                  {1, 3, 2, 4, 5, 6}},
        OrderCase{"EightThenSixteen", {{1, 2}, {3, 4}, {5, 6}}, {"8", "16"},
                  {1, 2, 3, 5, 4, 6}},
        OrderCase{"OneBandWholeImage", {{1, 2, 3}, {4, 5, 6}}, {"64"},
                  {1, 4, 2, 5, 3, 6}},
        OrderCase{"HighIndicesUseLowBits", {{0x1F, 0x11, 0xF0}}, {},
                  {0x0F, 0x01, 0x00}}),
    [](const testing::TestParamInfo<OrderCase>& info) {
      return std::string(info.param.name);
    });

TEST(RowEntry, PlanesTakeBitsLeftmostPixelHighest) {
  runner::TempDir dir;
  // Pixel 0 sets only the top bit of plane 0 (0x80); pixel 7, index 15, sets the lowest bit of all
  // four planes. Plane 0 is then 0x81 and the others 0x01.
  const std::vector<unsigned> row = {1, 0, 0, 0, 0, 0, 0, 15};
  const Picture p = paint(8, 8, [&](int32_t x, int32_t) { return row[size_t(x)]; });
  const Outcome run = convert(dir, bmpFile(p), "out.ptn");
  expectSuccess(run);
  // 8 rows of 4 plane bytes; stopping on a wrong size keeps substr() below from throwing.
  ASSERT_EQ(run.output.size(), 32u);
  for (size_t r = 0; r < 8; ++r) {
    EXPECT_EQ(runner::hex(run.output.substr(4 * r, 4)), "81 01 01 01");
  }
}

TEST(RowEntry, EachPlaneHoldsOneBitOfTheIndex) {
  runner::TempDir dir;
  // Row y: pixel x has index x + 8 * (y % 2), so the eight pixels count up.
  const Picture p = paint(8, 8, [](int32_t x, int32_t y) { return x + 8 * (y % 2); });
  const Outcome run = convert(dir, bmpFile(p), "out.ptn");
  expectSuccess(run);
  // Indices 0..7: plane 0 is 01010101, plane 1 00110011, plane 2 00001111,
  // plane 3 0. Indices 8..15: the same with plane 3 all set.
  EXPECT_EQ(runner::hex(run.output.substr(0, 8)), "55 33 0f 00 55 33 0f ff");
}

TEST(PatternFile, CutBandGivesNoPixelMessage) {
  runner::TempDir dir;
  const Picture p = paint(16, 24, [](int32_t x, int32_t y) { return x ^ y; });
  const Outcome run = convert(dir, bmpFile(p), "out.ptn", {"16"});
  expectSuccess(run);
  EXPECT_EQ(run.output.size(), 192u);
  // The reference gets the last band as 8, the rows really left, not the 16 passed to the program.
  EXPECT_EQ(run.output, expectedPatterns(16, 24, p.indices, {16, 8}));
}

// 4096 rows of 8-row bands are 512 bands.
TEST(PatternFile, ManyBands) {
  runner::TempDir dir;
  const Picture p = paint(16, 4096, [](int32_t x, int32_t y) {
    // One tile further down adds 3 * 8 + 1 = 25, which moves the low four bits by 9. Without y / 8
    // they would move by 8, and tiles two apart would be equal, hiding a misplaced band.
    return (x * 5 + y * 3 + y / 8) & 0xFF;
  });
  // No heights, one that is no multiple of 8, and a list: the program and the reference get the
  // same numbers and must treat them alike.
  for (const std::vector<std::string>& heights :
       std::vector<std::vector<std::string>>{{}, {"1"}, {"8", "24", "3"}}) {
    const Outcome run = convert(dir, bmpFile(p), "out.ptn", heights);
    expectSuccess(run);
    std::vector<int64_t> bands;
    for (const std::string& h : heights) bands.push_back(std::stoll(h));
    EXPECT_EQ(run.output, expectedPatterns(16, 4096, p.indices, bands));
  }
}

TEST(PatternFile, ReplacesLongerEarlierFile) {
  runner::TempDir dir;
  const Picture p = solidTiles({{3}});
  // Far longer than the one tile written over it, so any bytes left from the old file would break
  // the comparison.
  runner::writeFile(dir.file("out.ptn"), std::string(1000, 'x'));
  const Outcome run = convert(dir, bmpFile(p), "out.ptn");
  expectSuccess(run);
  EXPECT_EQ(run.output, solidTile(3));
}

// The message is only the start of the line; the test adds the output path and a line end.
struct WriteCase {
  const char* out;  // inside the temporary folder unless absolute
  const char* message;
};

class OutputFailure : public testing::TestWithParam<WriteCase> {};

TEST_P(OutputFailure, IsReported) {
  runner::TempDir dir;
  const std::string in = dir.file("in.bmp");
  Picture p = solidTiles({{1, 2}, {3, 4}});
  for (uint32_t n = 0; n < 256; ++n) p.colors.push_back(0xFFFFFF);
  runner::writeFile(in, bmpFile(p));
  const std::string out = GetParam().out[0] == '/'
                              ? std::string(GetParam().out)
                              : dir.file(GetParam().out);
  const runner::Result r = runner::run(tilecut, {in, out});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, std::string(GetParam().message) + out + "\n");
}

// /dev/full can be opened but refuses every write, so it reaches the write message; a missing
// folder already fails at creation. The ".pal" ending selects the palette message.
INSTANTIATE_TEST_SUITE_P(
    Paths, OutputFailure,
    testing::Values(
        WriteCase{"/dev/full", "Cannot write to pattern file: "},
        WriteCase{"no/such/folder/out.ptn", "Cannot create pattern file: "},
        WriteCase{"", "Cannot create pattern file: "},
        WriteCase{"no/such/folder/out.pal", "Cannot create palette file: "}));

TEST(PaletteOutput, FullDeviceReported) {
  runner::TempDir dir;
  Picture p = solidTiles({{1}});
  for (uint32_t n = 0; n < 256; ++n) p.colors.push_back(0xFFFFFF);
  runner::writeFile(dir.file("in.bmp"), bmpFile(p));
  // /dev/full has no ".pal" suffix; a link to it does.
  std::filesystem::create_symlink("/dev/full", dir.file("full.pal"));
  const runner::Result r =
      runner::run(tilecut, {dir.file("in.bmp"), dir.file("full.pal")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Cannot write to palette file: " + dir.file("full.pal") + "\n");
}

}  // namespace
}  // namespace bmptest
