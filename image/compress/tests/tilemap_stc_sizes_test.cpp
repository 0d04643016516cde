// The real fixtures' pictures through the built tilemap (default options, raw
// outputs), their tiles then compressed: STC0 and STC4 meet, picture by
// picture, the fewest bytes the format notes give for them, and decode back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runner.hpp"
#include "shortest_tiles.hpp"
#include "stc0_decoder.hpp"
#include "stc0compr.hpp"
#include "stc4_decoder.hpp"
#include "stc4compr.hpp"

namespace {

using Bytes = std::vector<uint8_t>;

struct Sizes {
  const char* picture;
  size_t raw, stc0, stc4;
};

// From the format notes' table of the real fixtures' pictures.
const std::vector<Sizes> kNoted = {
    {"candykid_game_tiles.png", 1504, 861, 666},
    {"candykid_sprites.png", 1056, 650, 562},
    {"dragon_error_font.png", 1152, 542, 473},
    {"miniplanets_planets.png", 128, 53, 47},
    {"platformexplorer_run_rght_04.png", 288, 224, 197},
    {"sgdk_linescroll_bg.png", 8032, 5877, 5638},
    {"sgdk_platformer_player.png", 512, 272, 206},
    {"smslinux_sprites_8bpp.bmp", 960, 613, 524},
};

TEST(TilemapStcSizes, RealPicturesMeetTheNotedFewestBytes) {
  if (!std::filesystem::is_directory(runner::fixture("real/image")))
    GTEST_SKIP() << "no fixtures at " << runner::fixture("real/image");
  for (const Sizes& s : kNoted) {
    SCOPED_TRACE(s.picture);
    runner::TempDir dir;
    const runner::Result r = runner::run(
        TILEMAP_BIN, {runner::fixture("real/image/") + s.picture, dir.file("tiles"), dir.file("map")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string file = runner::readFile(dir.file("tiles"));
    const Bytes tiles(file.begin(), file.end());
    ASSERT_EQ(tiles.size(), s.raw);
    const Bytes stc0 = stc0Compress(tiles), stc4 = stc4Compress(tiles);
    EXPECT_LE(stc0.size(), s.stc0);
    EXPECT_LE(stc4.size(), s.stc4);
    EXPECT_EQ(smsdecode::decodeStc0(stc0), tiles);
    EXPECT_EQ(smsdecode::decodeStc4(stc4).bytes, tiles);
    EXPECT_EQ(stc0.size(), testfmt::shortestStc0(tiles));
    EXPECT_EQ(stc4.size(), testfmt::shortestStc4(tiles));
  }
}

}  // namespace
