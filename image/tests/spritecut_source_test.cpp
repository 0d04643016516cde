// FRAMES as C source for SDCC: every byte of a small one and its header,
// the names made from the file's name, the same tables as the binary file,
// and SDCC compiling it (where SDCC is installed).
#include "spritecut_support.hpp"
#include "tools.hpp"

namespace {

using namespace spritetest;

// Two 16 x 8 frames: the first two cells, the second one cell.
std::string twoFrames() {
  // The cell at x 16 stays blank, so the second frame has its only sprite in its right half. The
  // two solid cells of the first frame are alike and can share one tile.
  Sheet s = blankSheet(32, 8);
  paint(s, 0, 0, 16, 8, 1);
  paint(s, 24, 0, 8, 8, 2);
  return bitmapOf(s);
}

// With the origin at 8,8, the sprite at x 0, y 0 has dx and dy -8, written 0xf8, and the one at x
// 8 has dx 0. Tile numbers start at the base: both sprites of frame 0 use tile 1, and frame 1 uses
// tile 2.
TEST(SpritecutSource, SourceAndHeaderHoldTheTablesAndTheirCounts) {
  runner::TempDir dir;
  const Outcome r = runOn(dir, twoFrames(), {"--frame=16x8", "--origin=8,8", "--base=1"}, false,
                          "walk.c");
  expectSuccess(r.result);
  EXPECT_EQ(r.frames,
            "/* Metasprite tables made by spritecut: per sprite dx, dy (signed, from the\n"
            "   origin to the sprite's top-left) and tile; 0x80 ends a table. */\n"
            "\n"
            "const unsigned char walk_0[] = {0xf8,0xf8,0x01, 0x00,0xf8,0x01, 0x80};\n"
            "const unsigned char walk_1[] = {0x00,0xf8,0x02, 0x80};\n"
            "\n"
            "const unsigned char *const walk[] = {\n"
            "  walk_0, walk_1\n"
            "};\n");
  // walk_TILES counts the tiles in the tile file, 2 here, and leaves out the base of 1.
  EXPECT_EQ(r.header,
            "/* Metasprite tables made by spritecut: walk[n] is frame n's table for\n"
            "   SMS_addMetaSprite, walk_TILES the tiles in the tile file. */\n"
            "#ifndef walk_H\n"
            "#define walk_H\n"
            "\n"
            "#define walk_FRAMES 2\n"
            "#define walk_TILES 2\n"
            "\n"
            "extern const unsigned char walk_0[];\n"
            "extern const unsigned char walk_1[];\n"
            "extern const unsigned char *const walk[];\n"
            "\n"
            "#endif\n");
  EXPECT_FALSE(runner::exists(dir.file("walk.bin")));
}

// Both halves of the sprite are the same solid pattern, yet the count is 2: an 8 x 16 sprite takes
// two tiles in a row, so the halves are not merged.
TEST(SpritecutSource, TallTilesCountEveryTileOfAPair) {
  runner::TempDir dir;
  Sheet s = blankSheet(8, 16);
  paint(s, 0, 0, 8, 16, 3);
  const Outcome r = runOn(dir, bitmapOf(s), {"--tall"}, false, "pair.c");
  expectSuccess(r.result);
  EXPECT_NE(r.header.find("#define pair_FRAMES 1\n#define pair_TILES 2\n"), std::string::npos);
}

// The last extension goes, and each byte that cannot stand in an identifier becomes an underscore,
// so the two-byte é gives two. A leading digit gets an underscore in front, the C keyword int and
// SDCC's __at get one behind, and an empty name becomes a single underscore.
TEST(SpritecutSource, NamesAreTheFileNameMadeACIdentifier) {
  const std::pair<const char*, const char*> names[] = {
      {"frames.c", "frames"},   {"hero-walk.c", "hero_walk"}, {"2frames.c", "_2frames"},
      {"int.c", "int_"},        {"__at.c", "__at_"},          {"a b.c", "a_b"},
      {"h\xc3\xa9ros.c", "h__ros"}, {"x.y.c", "x_y"},          {".c", "_"},
  };
  runner::TempDir dir;
  for (auto [file, name] : names) {
    SCOPED_TRACE(file);
    const Outcome r = runOn(dir, twoFrames(), {"--frame=16x8"}, false, file);
    expectSuccess(r.result);
    EXPECT_NE(r.frames.find(std::string("const unsigned char *const ") + name + "[] = {"),
              std::string::npos);
    EXPECT_NE(r.header.find(std::string("#define ") + name + "_FRAMES 2\n"), std::string::npos);
  }
}

TEST(SpritecutSource, ArraysHoldTheBinaryFilesTables) {
  std::string missing;
  Sheet s = fixtureSheet("smslinux_sprites_8bpp.bmp", missing);
  // Without the fixture the test still runs, on a drawn sheet: row n is opaque from column n to
  // column 63 - n, so row 31 has just columns 31 and 32. The colours run from 1 to 15 and start
  // again, and so avoid the transparent 0.
  if (!missing.empty()) {
    s = blankSheet(64, 32);
    for (uint32_t n = 0; n < 32; ++n) paint(s, n, n, 64 - 2 * n, 1, uint8_t(1 + n % 15));
  }
  // The second set joins tall, packed sprites to a high base and an origin outside the frame:
  // -3,40 puts a sprite at x 0, y 0 at dx 3, dy -40.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--frame=16x16", "--origin=8,16"},
        {"--frame=16x16", "--tall", "--pack", "--base=100", "--origin=-3,40"}}) {
    runner::TempDir dir;
    const Outcome binary = runOn(dir, bitmapOf(s), options);
    const Outcome source = runOn(dir, bitmapOf(s), options, false, "frames.c");
    expectSuccess(source.result);
    EXPECT_EQ(source.tiles, binary.tiles);
    const std::vector<Table> tables = tablesOf(binary.frames);
    const std::vector<std::string> arrays = sourceArrays(source.frames, "frames");
    ASSERT_EQ(arrays.size(), tables.size());
    // The binary file opens with a two-byte offset for each table; the loop below reads them by
    // index, so they must all be there.
    ASSERT_GE(binary.frames.size(), 2 * tables.size());
    for (size_t n = 0; n < tables.size(); ++n) {
      // The low byte comes first. The casts keep a byte of 0x80 or more from turning negative and
      // spoiling the sum.
      const size_t at = uint8_t(binary.frames[2 * n]) | uint8_t(binary.frames[2 * n + 1]) << 8;
      // A table is three bytes a sprite and the end byte, so two sprites take 7 bytes.
      EXPECT_EQ(runner::hex(arrays[n]), runner::hex(binary.frames.substr(at, 3 * tables[n].size() + 1)))
          << "frame " << n;
    }
    EXPECT_NE(source.header.find("#define frames_FRAMES " + std::to_string(tables.size()) + "\n"),
              std::string::npos);
    // The tile file holds 32 bytes a tile, so its size gives the count without the base of 100.
    EXPECT_NE(source.header.find("#define frames_TILES " + std::to_string(binary.tiles.size() / 32) +
                                 "\n"),
              std::string::npos);
  }
}

TEST(SpritecutSource, SdccCompilesTheSourceWithItsHeader) {
  const std::string why = tools::missing({"sdcc"});
  if (!why.empty()) GTEST_SKIP() << why;
  runner::TempDir dir;
  const Outcome r = runOn(dir, twoFrames(), {"--frame=16x8", "--origin=8,8"}, false,
                          "hero-walk.c");
  expectSuccess(r.result);
  // The header's declarations must agree with the definitions, and its
  // names serve a game's loop.
  runner::writeFile(dir.file("game.c"),
                    "#include \"hero-walk.h\"\n"
                    "#include \"hero-walk.c\"\n"
                    "unsigned char frames = hero_walk_FRAMES, tiles = hero_walk_TILES;\n"
                    "const unsigned char *frame(unsigned char n) { return hero_walk[n]; }\n");
  const std::string sdcc = tools::path("sdcc");
  // SDCC runs inside the folder, so the includes are found and its output files land there. With
  // -c it stops before linking, as there is no main.
  const std::string cd = "cd '" + dir.path().string() + "' && '" + sdcc + "' -mz80 -c ";
  for (const std::string file : {"hero-walk.c", "game.c"}) {
    // --Werror turns a warning into a failure, and 2>&1 puts the compiler's messages in c.out for
    // the report.
    const runner::Result c = runner::run("/bin/sh", {"-c", cd + "--Werror '" + file + "' 2>&1"});
    EXPECT_EQ(c.status, 0) << file << ": " << c.out;
  }
  EXPECT_TRUE(runner::exists(dir.file("hero-walk.rel")));
}

}  // namespace
