// Output endings: each TILES and MAP ending is written through its encoder
// (whose own tests decode it), every other ending raw.
#include "aplib.hpp"
#include "bpp_tiles.hpp"
#include "psgcompr.hpp"
#include "stc0compr.hpp"
#include "stc4compr.hpp"
#include "stmcompr.hpp"
#include "tilemap_support.hpp"
#include "zx7.hpp"

namespace tilemaptest {
namespace {

// Lets file contents, read as strings, be compared with the encoders' byte vectors; a negative
// char becomes its byte value, -1 for example 255.
std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// The cell with every index but `low` drawn as `high` (so two values).
Cell twoValued(Cell cell, uint8_t low, uint8_t high) {
  // The low four bits are the colour index and the rest tells the palette; v - (v & 15) keeps the
  // latter. With low 0 and high 2, 5 becomes 2, 16 stays 16 and 21 becomes 18.
  for (uint8_t& v : cell) v = (v & 15) == low ? uint8_t(v - (v & 15) + low) : uint8_t(v - (v & 15) + high);
  return cell;
}

// Six different cells of indices 0 and 2 (and 16, 18 in the sprite palette)
// in a row of three, one flipped: tiles and a map that every format holds.
Indexed sixCells() {
  std::vector<Cell> cells;
  // Mirroring comes before the reduction to two values, which works pixel by pixel, so the fourth
  // cell remains the mirror image of the second.
  for (const Cell& c : {lopsided(1), lopsided(2), lopsided(3), across(lopsided(2)), lopsided(4), sprite(lopsided(5))})
    cells.push_back(twoValued(c, 0, 2));
  // Three cells wide and two high; expected() passes the same 3 to stmCompress, so the two have to
  // change together.
  return pictureOf(cells, 3);
}

// The map has its own zx7 and aplib kinds because the same ending then compresses other bytes, and
// for aplib through another function.
enum class Kind { raw, psg, stc0, stc4, zx7, aplib, oneBpp, twoBpp, stm, zx7Map, aplibMap };

std::vector<uint8_t> expected(Kind kind, const std::string& rawTiles, const std::string& rawMap) {
  const std::vector<uint8_t> tiles = bytesOf(rawTiles);
  switch (kind) {
    case Kind::psg: return psgCompress(tiles);
    case Kind::stc0: return stc0Compress(tiles);
    case Kind::stc4: return stc4Compress(tiles);
    case Kind::oneBpp: return oneBppTiles(tiles).bytes;
    case Kind::twoBpp: return twoBppTiles(tiles).bytes;
    case Kind::zx7: return zx7Compress(tiles);
    case Kind::aplib: return aplibCompressTiles(tiles).stream;
    case Kind::stm: return stmCompress(entriesOf(rawMap), 3);
    case Kind::zx7Map: return zx7Compress(bytesOf(rawMap));
    case Kind::aplibMap: return aplibCompress(bytesOf(rawMap));
    // Raw has no encoder and yields an empty vector, so the test compares with the raw bytes
    // itself instead of calling this.
    case Kind::raw: break;
  }
  return {};
}

struct Ending {
  const char* name;
  std::string tiles, map;  // file names
  Kind tilesKind, mapKind;
};

void PrintTo(const Ending& c, std::ostream* out) { *out << c.name; }

class OutputEnding : public testing::TestWithParam<Ending> {};

// Two runs on one image: the first gives the raw tiles and map, the second uses the row's file
// names. The expected bytes come from running the encoder on the first run's output, so no stored
// files are needed.
TEST_P(OutputEnding, PicksTheFormat) {
  runner::TempDir dir;
  const Outputs raw = runOn(dir, bitmapFile(sixCells()));  // writes dir/image
  expectSuccess(raw.result);
  const Ending& e = GetParam();
  expectSuccess(runner::run(tilemap, {dir.file("image"), dir.file(e.tiles), dir.file(e.map)}));
  const std::vector<uint8_t> tiles = bytesOf(runner::readFile(dir.file(e.tiles)));
  const std::vector<uint8_t> map = bytesOf(runner::readFile(dir.file(e.map)));
  EXPECT_EQ(tiles, e.tilesKind == Kind::raw ? bytesOf(raw.tiles) : expected(e.tilesKind, raw.tiles, raw.map));
  EXPECT_EQ(map, e.mapKind == Kind::raw ? bytesOf(raw.map) : expected(e.mapKind, raw.tiles, raw.map));
  // Every format differs from raw here, so a raw file could not pass for one.
  for (const Kind k : {Kind::psg, Kind::stc0, Kind::stc4, Kind::zx7, Kind::aplib, Kind::oneBpp, Kind::twoBpp})
    EXPECT_NE(bytesOf(raw.tiles), expected(k, raw.tiles, raw.map));
}

// An ending counts where it belongs: ".stmcompr" on tiles and ".psgcompr" on the map leave raw
// files, while ".zx7" and ".aplib" work on both. Case matters, and the ending has to close the
// name, so "t.psgcompr.bak" is raw. EndingAlone covers a name that is all ending, for which
// std::filesystem's extension() would be empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputEnding,
    testing::Values(Ending{"BothCompressed", "t.psgcompr", "m.stmcompr", Kind::psg, Kind::stm},
                    Ending{"OnlyTiles", "t.psgcompr", "m.bin", Kind::psg, Kind::raw},
                    Ending{"OnlyMap", "t.bin", "m.stmcompr", Kind::raw, Kind::stm},
                    Ending{"Stc0", "t.stc0compr", "m.stmcompr", Kind::stc0, Kind::stm},
                    Ending{"Stc4", "t.stc4compr", "m", Kind::stc4, Kind::raw},
                    Ending{"OneBpp", "t.1bpp", "m.stmcompr", Kind::oneBpp, Kind::stm},
                    Ending{"TwoBpp", "t.2bpp", "m.bin", Kind::twoBpp, Kind::raw},
                    Ending{"Zx7", "t.zx7", "m.zx7", Kind::zx7, Kind::zx7Map},
                    Ending{"Aplib", "t.aplib", "m.aplib", Kind::aplib, Kind::aplibMap},
                    Ending{"LzMixed", "t.aplib", "m.zx7", Kind::aplib, Kind::zx7Map},
                    Ending{"TilesEndingOnMap", "t.stmcompr", "m.psgcompr", Kind::raw, Kind::raw},
                    Ending{"TileEndingsOnMap", "t", "m.stc4compr", Kind::raw, Kind::raw},
                    Ending{"BppEndingsOnMap", "t", "m.1bpp", Kind::raw, Kind::raw},
                    Ending{"UpperCase", "t.PSGCOMPR", "m.STMCOMPR", Kind::raw, Kind::raw},
                    Ending{"UpperCaseStc", "t.STC0COMPR", "m.bin", Kind::raw, Kind::raw},
                    Ending{"UpperCaseLz", "t.ZX7", "m.APLIB", Kind::raw, Kind::raw},
                    Ending{"EndingAlone", ".stc0compr", ".stmcompr", Kind::stc0, Kind::stm},
                    Ending{"NearEndings", "t.stccompr", "m.3bpp", Kind::raw, Kind::raw},
                    Ending{"MoreAfterIt", "t.psgcompr.bak", "m.stmcompr~", Kind::raw, Kind::raw},
                    Ending{"MoreAfterBpp", "t.2bpp.old", "m", Kind::raw, Kind::raw}),
    [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

TEST(CompressedMap, AtMost256CellsWide) {
  for (const uint32_t across : {256u, 257u}) {
    runner::TempDir dir;
    std::vector<Cell> cells;
    // At most sixteen cells repeat, so the number of tiles stays small and the width is what
    // decides between the rounds.
    for (uint32_t n = 0; n < across; ++n) cells.push_back(lopsided(n % 16));
    runner::writeFile(dir.file("wide.bmp"), bitmapFile(pictureOf(cells, across)));
    // An older map is already there, so a refusal can be seen to leave it alone.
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
    // The tiles go to a raw file that has no part in the width limit, yet it must not appear: a
    // refused map means no output at all.
    EXPECT_FALSE(runner::exists(dir.file("t.bin")));
  }
}

}  // namespace
}  // namespace tilemaptest
