// The ZX7 and aPLib encoders on tilemap's raw outputs for the real fixtures'
// pictures: each size meets or beats the public compressors' figure for the
// same picture (../shared/formats/compression.md, "The real fixtures'
// pictures"), and each stream unpacks to the raw output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aplib.hpp"
#include "aplib_decoder.hpp"
#include "lz_greedy.hpp"
#include "runner.hpp"
#include "zx7.hpp"
#include "zx7_decoder.hpp"

namespace {

const std::string tilemap = TILEMAP_BIN;

using Bytes = std::vector<uint8_t>;
using smsdecode::AplibLoader;

Bytes toBytes(const std::string& s) { return {s.begin(), s.end()}; }

struct Figures {
  const char* picture;
  size_t tiles, zx7, aplib, aplibVram, map, mapZx7, mapAplib;
};

// The table's columns: raw tiles, ZX7, aPLib (RAM), aPLib VRAM, raw map,
// map ZX7, map aPLib.
const Figures kTable[] = {
    {"candykid_game_tiles.png", 1504, 642, 588, 588, 208, 206, 186},
    {"candykid_sprites.png", 1056, 458, 403, 404, 144, 151, 127},
    {"dragon_error_font.png", 1152, 318, 301, 302, 72, 84, 74},
    {"miniplanets_planets.png", 128, 49, 42, 42, 10, 12, 10},
    {"platformexplorer_run_rght_04.png", 288, 191, 184, 184, 24, 25, 21},
    {"sgdk_linescroll_bg.png", 8032, 4005, 3815, 3817, 1920, 890, 801},
    {"sgdk_platformer_player.png", 512, 177, 161, 161, 108, 60, 52},
    {"smslinux_sprites_8bpp.bmp", 960, 410, 367, 367, 128, 137, 115},
};

void expectZx7(const Bytes& data, size_t most) {
  const Bytes z = zx7Compress(data);
  EXPECT_LE(z.size(), most);
  EXPECT_LE(z.size(), testfmt::greedyZx7(data).size());
  EXPECT_EQ(smsdecode::decodeZx7(z), data);
}

void expectAplibRam(const Bytes& data, size_t most) {
  const Bytes a = aplibCompress(data);
  EXPECT_LE(a.size(), most);
  EXPECT_LE(a.size(), testfmt::greedyAplib(data, false).stream.size());
  EXPECT_EQ(smsdecode::decodeAplib(a, AplibLoader::Ram), data);
}

TEST(TilemapLz, RealPicturesMeetThePublicCompressorsSizes) {
  if (!runner::exists(runner::fixture("real/image")))
    GTEST_SKIP() << "no real fixtures at " << runner::fixture("real/image") << " (../shared)";
  for (const Figures& f : kTable) {
    SCOPED_TRACE(f.picture);
    runner::TempDir dir;
    const runner::Result r =
        runner::run(tilemap, {runner::fixture(std::string("real/image/") + f.picture), dir.file("tiles.bin"), dir.file("map.bin")});
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes tiles = toBytes(runner::readFile(dir.file("tiles.bin"))), map = toBytes(runner::readFile(dir.file("map.bin")));
    ASSERT_EQ(tiles.size(), f.tiles);
    ASSERT_EQ(map.size(), f.map);
    expectZx7(tiles, f.zx7);
    expectAplibRam(tiles, f.aplib);
    const AplibTiles vram = aplibCompressTiles(tiles);
    EXPECT_FALSE(vram.loadThroughRam);
    EXPECT_LE(vram.stream.size(), f.aplibVram);
    for (AplibLoader l : {AplibLoader::Ram, AplibLoader::VramCarryClear, AplibLoader::VramCarrySet})
      EXPECT_EQ(smsdecode::decodeAplib(vram.stream, l), tiles);
    expectZx7(map, f.mapZx7);
    expectAplibRam(map, f.mapAplib);
  }
}

}  // namespace
