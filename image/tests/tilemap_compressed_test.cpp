// Output endings: ".psgcompr" TILES and ".stmcompr" MAP are written through
// the compressors (whose own tests decode them), every other ending raw.
#include "psgcompr.hpp"
#include "stmcompr.hpp"
#include "tilemap_support.hpp"

namespace tilemaptest {
namespace {

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Six different cells in a row of three, one flipped: tiles and a map.
Indexed sixCells() {
  return pictureOf({lopsided(1), lopsided(2), lopsided(3), across(lopsided(2)), lopsided(4),
                    sprite(lopsided(5))},
                   3);
}

struct Ending {
  const char* name;
  std::string tiles, map;  // file names
  bool tilesCompressed, mapCompressed;
};

void PrintTo(const Ending& c, std::ostream* out) { *out << c.name; }

class OutputEnding : public testing::TestWithParam<Ending> {};

TEST_P(OutputEnding, PicksTheFormat) {
  runner::TempDir dir;
  const Outputs raw = runOn(dir, bitmapFile(sixCells()));  // writes dir/image
  expectSuccess(raw.result);
  const Ending& e = GetParam();
  expectSuccess(runner::run(tilemap, {dir.file("image"), dir.file(e.tiles), dir.file(e.map)}));
  const std::vector<uint8_t> tiles = bytesOf(runner::readFile(dir.file(e.tiles)));
  const std::vector<uint8_t> map = bytesOf(runner::readFile(dir.file(e.map)));
  EXPECT_EQ(tiles, e.tilesCompressed ? psgCompress(bytesOf(raw.tiles)) : bytesOf(raw.tiles));
  EXPECT_EQ(map, e.mapCompressed ? stmCompress(entriesOf(raw.map), 3) : bytesOf(raw.map));
  EXPECT_NE(bytesOf(raw.tiles), psgCompress(bytesOf(raw.tiles)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputEnding,
    testing::Values(Ending{"BothCompressed", "t.psgcompr", "m.stmcompr", true, true},
                    Ending{"OnlyTiles", "t.psgcompr", "m.bin", true, false},
                    Ending{"OnlyMap", "t.bin", "m.stmcompr", false, true},
                    Ending{"TilesEndingOnMap", "t.stmcompr", "m.psgcompr", false, false},
                    Ending{"UpperCase", "t.PSGCOMPR", "m.STMCOMPR", false, false},
                    Ending{"MoreAfterIt", "t.psgcompr.bak", "m.stmcompr~", false, false}),
    [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

TEST(CompressedMap, AtMost256CellsWide) {
  for (const uint32_t across : {256u, 257u}) {
    runner::TempDir dir;
    std::vector<Cell> cells;
    for (uint32_t n = 0; n < across; ++n) cells.push_back(lopsided(n % 16));
    runner::writeFile(dir.file("wide.bmp"), bitmapFile(pictureOf(cells, across)));
    runner::writeFile(dir.file("m.stmcompr"), earlier);
    const runner::Result r =
        runner::run(tilemap, {dir.file("wide.bmp"), dir.file("t.bin"), dir.file("m.stmcompr")});
    if (across == 256) {
      expectSuccess(r);
      continue;
    }
    expectRefusal(r, "tilemap: " + dir.file("m.stmcompr") +
                         ": a .stmcompr map is at most 256 cells wide; the image is 257");
    EXPECT_EQ(runner::readFile(dir.file("m.stmcompr")), earlier);
    EXPECT_FALSE(runner::exists(dir.file("t.bin")));
  }
}

}  // namespace
}  // namespace tilemaptest
