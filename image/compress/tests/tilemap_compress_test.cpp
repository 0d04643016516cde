// The built tilemap writing .psgcompr and .stmcompr files: they decode, with
// the decoders written here from the formats, to exactly the raw files of the
// same run, and tilemap's refusals and all-or-nothing rule hold for them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "greedy.hpp"
#include "psg_decoder.hpp"
#include "shortest.hpp"
#include "runner.hpp"
#include "stm_decoder.hpp"
#include "tilemap_pictures.hpp"

namespace {

const std::string tilemap = TILEMAP_BIN;

using tilemaprun::bitmap;
using tilemaprun::Bytes;
using tilemaprun::entriesOf;
using tilemaprun::level;
using tilemaprun::toBytes;
using tilemaprun::widthOf;

struct TwoRuns {
  runner::Result raw, packed;
  std::string rawTiles, rawMap, tiles, map;
};

// The picture through tilemap twice: raw outputs, then compressed ones.
TwoRuns both(const runner::TempDir& dir, const std::string& image,
         const std::vector<std::string>& options = {}) {
  TwoRuns r;
  auto args = [&](const std::string& tiles, const std::string& map) {
    std::vector<std::string> a;
    a.insert(a.end(), options.begin(), options.end());
    a.insert(a.end(), {image, dir.file(tiles), dir.file(map)});
    return a;
  };
  r.raw = runner::run(tilemap, args("tiles.bin", "map.bin"));
  r.packed = runner::run(tilemap, args("tiles.psgcompr", "map.stmcompr"));
  if (r.raw.status == 0) r.rawTiles = runner::readFile(dir.file("tiles.bin")), r.rawMap = runner::readFile(dir.file("map.bin"));
  if (r.packed.status == 0) r.tiles = runner::readFile(dir.file("tiles.psgcompr")), r.map = runner::readFile(dir.file("map.stmcompr"));
  return r;
}

// The compressed files decode to the raw ones, are no longer than the greedy
// compressors' and, for a small map, exactly as short as the exhaustive search.
void expectSameContents(const TwoRuns& r, uint32_t widthInCells) {
  ASSERT_EQ(r.packed.status, 0) << r.packed.err;
  EXPECT_EQ(r.packed.err, r.raw.err);  // nothing, or the same warning of moved colours
  EXPECT_EQ(smsdecode::decodePsg(toBytes(r.tiles)), toBytes(r.rawTiles));
  const smsdecode::StmMap map = smsdecode::decodeStm(toBytes(r.map));
  EXPECT_EQ(map.width, widthInCells);
  const std::vector<uint16_t> entries = entriesOf(r.rawMap);
  EXPECT_EQ(map.entries, entries);
  EXPECT_LE(r.tiles.size(), testfmt::greedyPsg(toBytes(r.rawTiles)).size());
  EXPECT_LE(r.map.size(), testfmt::greedyStm(entries, widthInCells).size());
  if (entries.size() <= 256) {
    EXPECT_EQ(r.map.size(), testfmt::shortestStm(entries));
  }
}

// Every picture in a fixtures folder that tilemap accepts; the others must be
// refused alike with compressed outputs. Returns how many were accepted (the
// callers check a floor, so that a run accepting nothing cannot pass).
size_t checkFolder(const std::string& folder) {
  size_t accepted = 0;
  for (const auto& f : std::filesystem::directory_iterator(runner::fixture(folder))) {
    const std::string ext = f.path().extension().string();
    if (ext != ".bmp" && ext != ".png") continue;
    SCOPED_TRACE(f.path().filename().string());
    runner::TempDir dir;
    const TwoRuns r = both(dir, f.path().string());
    if (r.raw.status != 0) {
      EXPECT_EQ(r.packed.status, r.raw.status);
      EXPECT_EQ(r.packed.err, r.raw.err);
      continue;
    }
    ++accepted;
    expectSameContents(r, widthOf(runner::readFile(f.path().string())) / 8);
  }
  return accepted;
}

TEST(TilemapCompressed, RealPicturesDecodeToTheRawOutputs) {
  SKIP_WITHOUT_FIXTURES();
  // Of 15, every kind read; the 24-bit screen's 19 colours do not share out
  // over two palettes.
  EXPECT_GE(checkFolder("real/image"), 14u);
}

TEST(TilemapCompressed, InteropPicturesDecodeToTheRawOutputs) {
  SKIP_WITHOUT_FIXTURES();
  EXPECT_GE(checkFolder("interop"), 34u);  // of 95; the others are RLE, OS/2, 4-bit, RGB...
}

// Flips, the sprite palette, tile numbers past 255 and priority: every high
// byte bit, so setters of both kinds.
TEST(TilemapCompressed, FlippedSpritePaletteAndPriorityCellsDecodeToTheRawOutputs) {
  runner::TempDir dir;
  const std::string image = dir.file("level.bmp");
  runner::writeFile(image, bitmap(32 * 8, 24 * 8, level(32, 24, 40, 7)));
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, {"--base=300"}, {"--priority", "-b", "240"}, {"--no-flip"}}) {
    SCOPED_TRACE(options.empty() ? "" : options[0]);
    const TwoRuns r = both(dir, image, options);
    ASSERT_EQ(r.raw.status, 0) << r.raw.err;
    expectSameContents(r, 32);
  }
}

// A map of 256 cells across is the widest the width byte holds (written 0).
TEST(TilemapCompressed, MapOf256CellsAcross) {
  runner::TempDir dir;
  const std::string image = dir.file("wide.bmp");
  runner::writeFile(image, bitmap(256 * 8, 16, level(256, 2, 30, 9)));
  const TwoRuns r = both(dir, image);
  ASSERT_EQ(r.raw.status, 0) << r.raw.err;
  expectSameContents(r, 256);
  EXPECT_EQ(uint8_t(r.map.at(0)), 0x00);
}

// One line naming the file on standard error, exit status 1, nothing written.
void expectRefused(const runner::Result& r, const std::string& path) {
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

TEST(TilemapCompressed, RefusesAStmcomprMapMoreThan256CellsAcross) {
  runner::TempDir dir;
  const std::string image = dir.file("wider.bmp");
  runner::writeFile(image, bitmap(257 * 8, 8, level(257, 1, 4, 3)));
  const std::string map = dir.file("map.stmcompr"), tiles = dir.file("tiles.psgcompr");
  const runner::Result r = runner::run(tilemap, {image, tiles, map});
  expectRefused(r, map);
  EXPECT_NE(r.err.find("256"), std::string::npos) << r.err;
  EXPECT_FALSE(runner::exists(tiles));
  EXPECT_FALSE(runner::exists(map));
  // A raw map of the same picture is fine.
  EXPECT_EQ(runner::run(tilemap, {image, tiles, dir.file("map.bin")}).status, 0);
}

// Tiles already in video memory: no new tile, so an empty .psgcompr file
// (a count of 0 would make the console's loader decode 65536 tiles).
TEST(TilemapCompressed, EmptyPsgcomprWhenTheTilesetHoldsEveryTile) {
  runner::TempDir dir;
  const std::string image = dir.file("screen.bmp");
  runner::writeFile(image, bitmap(64, 48, level(8, 6, 5, 11)));
  const TwoRuns first = both(dir, image);
  ASSERT_EQ(first.raw.status, 0) << first.raw.err;
  ASSERT_FALSE(first.rawTiles.empty());
  runner::writeFile(dir.file("tileset.bin"), first.rawTiles);
  const TwoRuns again = both(dir, image, {"--tileset=" + dir.file("tileset.bin")});
  ASSERT_EQ(again.raw.status, 0) << again.raw.err;
  EXPECT_EQ(again.rawTiles, "");
  EXPECT_EQ(again.packed.status, 0) << again.packed.err;
  EXPECT_EQ(again.tiles, "");
  EXPECT_EQ(smsdecode::decodeStm(toBytes(again.map)).entries, entriesOf(again.rawMap));
}

// A failed run leaves existing compressed outputs as they were: refused for
// the width, for too many tiles, and for a MAP that cannot be written.
TEST(TilemapCompressed, FailedRunsLeaveExistingCompressedOutputsUntouched) {
  runner::TempDir dir;
  const std::string wide = dir.file("wide.bmp"), small = dir.file("small.bmp");
  runner::writeFile(wide, bitmap(300 * 8, 8, level(300, 1, 6, 5)));
  runner::writeFile(small, bitmap(32, 32, level(4, 4, 6, 5)));
  const std::string tiles = dir.file("tiles.psgcompr"), map = dir.file("map.stmcompr");
  const std::string earlier = "left from an earlier run";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string named;
  };
  const std::vector<Case> cases = {
      {"map_too_wide", {wide, tiles, map}, map},
      {"too_many_tiles", {"--max-tiles=1", small, tiles, map}, small},
      {"map_folder_missing", {small, tiles, dir.file("none/map.stmcompr")},
       dir.file("none/map.stmcompr")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runner::writeFile(tiles, earlier);
    runner::writeFile(map, earlier);
    const runner::Result r = runner::run(tilemap, c.args);
    expectRefused(r, c.named);
    EXPECT_EQ(runner::readFile(tiles), earlier);
    EXPECT_EQ(runner::readFile(map), earlier);
    size_t files = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir.path())) files += !f.is_directory();
    EXPECT_EQ(files, 4u) << "a temporary file was left";
  }
}

}  // namespace
