// oneBppTiles and twoBppTiles against the decoders and the plain encoders
// written from the formats, and the formats' worked examples.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "bpp_decoder.hpp"
#include "bpp_tiles.hpp"
#include "greedy_tiles.hpp"
#include "hex_text.hpp"

namespace {

using Bytes = std::vector<uint8_t>;
using testfmt::hex;

// 32-byte tiles from pixel values, 64 a tile, rows top to bottom.
Bytes tilesOf(const Bytes& pixels) {
  // A pixel takes 4 bits, so 64 pixels fill 32 bytes. The bytes start at 0 and the loop only sets
  // bits.
  Bytes tiles(pixels.size() / 2);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const size_t tile = i / 64, y = i % 64 / 8, x = i % 8;
    // Bit p of a pixel goes to byte 4 * y + p of its tile, the leftmost pixel in the top bit.
    // Pixel 10 with value 6 is x 2, y 1, so bytes 5 and 6 get 0x20.
    for (int p = 0; p < 4; ++p)
      if (pixels[i] >> p & 1) tiles[32 * tile + 4 * y + p] |= uint8_t(0x80 >> x);
  }
  return tiles;
}

Bytes filled(uint8_t value, size_t tiles = 1) { return Bytes(64 * tiles, value); }

// Takes the pixels by value, so calls can be nested to change several pixels; at() throws on an
// index past the end.
Bytes with(Bytes pixels, size_t at, uint8_t value) {
  pixels.at(at) = value;
  return pixels;
}

// The offset in the LoadError that decode throws. Without a throw it is the largest size_t, which
// equals none of the expected offsets, so a decoder that accepts a bad file fails the test.
template <typename F>
size_t failsAt(F decode) {
  try {
    decode();
  } catch (const smsdecode::LoadError& e) {
    return e.at;
  }
  return size_t(-1);
}

TEST(OneBpp, WorkedExampleOfTheFormatByteForByte) {
  const Bytes file = {0x18, 0x3c, 0x66, 0x7e, 0x66, 0x66, 0x00, 0x00};
  const Bytes tile = {0x18, 0xe7, 0x18, 0x18, 0x3c, 0xc3, 0x3c, 0x3c, 0x66, 0x99, 0x66,
                      0x66, 0x7e, 0x81, 0x7e, 0x7e, 0x66, 0x99, 0x66, 0x66, 0x66, 0x99,
                      0x66, 0x66, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00};
  // Colour 2 is 0010 and 13 is 1101, so planes 0, 2 and 3 take the file's bits and plane 1 their
  // inverse: 0x18 becomes 18 e7 18 18.
  EXPECT_EQ(hex(smsdecode::decode1bpp(file, 2, 13)), hex(tile));
  const BppTiles out = oneBppTiles(tile);
  ASSERT_FALSE(out.misfit);
  EXPECT_EQ(hex(out.bytes), hex(file));
  EXPECT_EQ(out.color0, 2);
  EXPECT_EQ(out.color1, 13);
}

TEST(OneBpp, TwoValuesOneValueAndAThird) {
  struct Case {
    const char* name;
    Bytes pixels;
    uint8_t color0, color1;
  };
  const std::vector<Case> cases = {
      {"lower_value_is_color0_whichever_comes_first", with(filled(9), 5, 3), 3, 9},
      {"one_value_everywhere_both_colours", filled(7, 3), 7, 7},
      {"value_0_alone", filled(0, 2), 0, 0},
      {"two_tiles_of_one_value_each", [] { Bytes p = filled(12); Bytes q = filled(4); p.insert(p.end(), q.begin(), q.end()); return p; }(), 4, 12},
      {"values_0_and_15", with(with(filled(0), 0, 15), 63, 15), 0, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes tiles = tilesOf(c.pixels);
    const BppTiles out = oneBppTiles(tiles);
    ASSERT_FALSE(out.misfit);
    EXPECT_EQ(out.color0, c.color0);
    EXPECT_EQ(out.color1, c.color1);
    // One bit a pixel instead of four: 8 bytes for each 32-byte tile.
    EXPECT_EQ(out.bytes.size(), tiles.size() / 4);
    // No pixel can be 16, so for a single colour the plain encoder writes only 0 bits. Passing the
    // colour itself would give all 1 bits.
    EXPECT_EQ(hex(out.bytes), hex(testfmt::plain1bpp(tiles, c.color0 == c.color1 ? 16 : c.color1)));
    EXPECT_EQ(hex(smsdecode::decode1bpp(out.bytes, out.color0, out.color1)), hex(tiles));
  }
}

// One value: the loader reads no data at all, and the bits written are 0.
TEST(OneBpp, OneValueLoadsWhateverTheBits) {
  const Bytes tiles = tilesOf(filled(5, 2));
  EXPECT_EQ(hex(oneBppTiles(tiles).bytes), hex(Bytes(16, 0x00)));
  // 0xA5 mixes 0 and 1 bits, but both select colour 5, so the pattern must not show in the tiles.
  EXPECT_EQ(smsdecode::decode1bpp(Bytes(16, 0xA5), 5, 5), tiles);
  // Only the low 4 bits of the colours count.
  EXPECT_EQ(smsdecode::decode1bpp(Bytes(16, 0xA5), 0x25, 0xF5), tiles);
}

TEST(OneBpp, AThirdValueIsTheFirstMisfit) {
  struct Case {
    const char* name;
    Bytes pixels;
    size_t tile;
    unsigned x, y;
    // The two values met before the misfit, lower first. In the first case 4 and 6 are held when
    // the 2 at pixel 20 (x 4, y 2) turns up; the 2 must not displace either.
    uint8_t value, held0, held1;
  };
  // Tile 0: 1 with a 5 at (2, 0); tile 1: 1 with a 9 at (6, 3), then a 7.
  Bytes second = with(with(filled(1), 3 * 8 + 6, 9), 60, 7);
  // The 5 occurs only in tile 0, yet it must still be held in tile 1, because one pair of colours
  // serves all tiles. The 7 comes after the 9 and must not be the one reported.
  Bytes two = with(filled(1), 2, 5);
  two.insert(two.end(), second.begin(), second.end());
  const std::vector<Case> cases = {
      {"in_the_first_tile", with(with(filled(4), 10, 6), 20, 2), 0, 4, 2, 2, 4, 6},
      {"in_a_later_tile", two, 1, 6, 3, 9, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BppTiles out = oneBppTiles(tilesOf(c.pixels));
    ASSERT_TRUE(out.misfit);
    EXPECT_TRUE(out.bytes.empty());
    EXPECT_EQ(out.misfit->tile, c.tile);
    EXPECT_EQ(out.misfit->x, c.x);
    EXPECT_EQ(out.misfit->y, c.y);
    EXPECT_EQ(out.misfit->value, c.value);
    EXPECT_EQ(out.misfit->held[0], c.held0);
    EXPECT_EQ(out.misfit->held[1], c.held1);
  }
}

TEST(OneBpp, DecoderRefusesFilesTheLoaderMisreads) {
  EXPECT_EQ(failsAt([] { smsdecode::decode1bpp({}, 0, 1); }), 0u);                // size 0: 65536 rows
  // The first 8 bytes are a whole tile, so the error lies at 8, where the incomplete one starts.
  EXPECT_EQ(failsAt([] { smsdecode::decode1bpp(Bytes(12), 0, 1); }), 8u);         // half a tile
  EXPECT_EQ(failsAt([] { smsdecode::decode1bpp(Bytes(65536), 0, 1); }), 65535u);  // over 16 bits
  // 65528 is the largest multiple of 8 that fits in 16 bits, so this size must still be accepted.
  EXPECT_EQ(smsdecode::decode1bpp(Bytes(65528), 0, 1).size(), 4u * 65528);
}

TEST(OneBpp, ThrowsWhenNotWholeTiles) {
  EXPECT_THROW(oneBppTiles(Bytes(31)), std::invalid_argument);
  // Empty input counts as zero whole tiles: no exception and no bytes, though decode1bpp refuses
  // such a file.
  EXPECT_TRUE(oneBppTiles({}).bytes.empty());
}

TEST(TwoBpp, WorkedExampleOfTheFormatByteForByte) {
  const Bytes file = {0x3c, 0x00, 0x42, 0x3c, 0x81, 0x7e, 0x81, 0xff,
                      0xff, 0x81, 0x81, 0x00, 0x42, 0x3c, 0x3c, 0x00};
  const Bytes tile = {0x3c, 0x00, 0x00, 0x00, 0x42, 0x3c, 0x00, 0x00, 0x81, 0x7e, 0x00,
                      0x00, 0x81, 0xff, 0x00, 0x00, 0xff, 0x81, 0x00, 0x00, 0x81, 0x00,
                      0x00, 0x00, 0x42, 0x3c, 0x00, 0x00, 0x3c, 0x00, 0x00, 0x00};
  // Each row's two bytes are planes 0 and 1, and the decoder fills planes 2 and 3 with 0. Row 3,
  // 81 ff, has value 3 in its outer pixels and 2 between them.
  EXPECT_EQ(hex(smsdecode::decode2bpp(file)), hex(tile));
  const BppTiles out = twoBppTiles(tile);
  ASSERT_FALSE(out.misfit);
  EXPECT_EQ(hex(out.bytes), hex(file));
}

TEST(TwoBpp, PixelsOver3AreMisfits) {
  struct Case {
    const char* name;
    Bytes pixels;
    size_t tile;
    unsigned x, y;
    uint8_t value;
  };
  Bytes later = filled(3, 2);
  // 8 sets only plane 3, so looking at plane 2 alone would miss it, and the last pixel of the last
  // tile shows that the scan runs to the end.
  later[64 + 7 * 8 + 7] = 8;
  const std::vector<Case> cases = {
      {"value_4_in_the_first_row", with(filled(2), 5, 4), 0, 5, 0, 4},
      {"value_15_first_of_two", with(with(filled(1), 17, 15), 40, 5), 0, 1, 2, 15},
      {"value_8_in_the_last_pixel_of_tile_1", later, 1, 7, 7, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BppTiles out = twoBppTiles(tilesOf(c.pixels));
    ASSERT_TRUE(out.misfit);
    EXPECT_TRUE(out.bytes.empty());
    EXPECT_EQ(out.misfit->tile, c.tile);
    EXPECT_EQ(out.misfit->x, c.x);
    EXPECT_EQ(out.misfit->y, c.y);
    EXPECT_EQ(out.misfit->value, c.value);
  }
}

TEST(TwoBpp, DecoderRefusesFilesTheLoaderMisreads) {
  EXPECT_EQ(failsAt([] { smsdecode::decode2bpp({}); }), 0u);          // size 0 runs on
  // 16 bytes make a whole tile, so the stray byte is at 16.
  EXPECT_EQ(failsAt([] { smsdecode::decode2bpp(Bytes(17)); }), 16u);  // odd size runs on
  EXPECT_EQ(failsAt([] { smsdecode::decode2bpp(Bytes(24)); }), 16u);  // half a tile
  EXPECT_EQ(failsAt([] { smsdecode::decode2bpp(Bytes(65536)); }), 65535u);
}

TEST(LowBpp, RandomTilesRoundTripAndMatchThePlainEncoders) {
  // The fixed seed repeats the same rounds in each run, so a traced round number is enough to find
  // a failure again.
  std::mt19937 rng(8);
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    // At least one tile, since the decoders refuse empty files.
    const size_t tiles = 1 + rng() % 20;
    // a and b are sometimes equal, which brings in the single-colour case, where 16 again stands
    // for no pixel.
    const uint8_t a = uint8_t(rng() % 16), b = uint8_t(rng() % 16);
    Bytes one(64 * tiles), two(64 * tiles);
    for (uint8_t& v : one) v = rng() % 2 ? a : b;
    // Values 0 to 3 fit in two planes, so no misfit can occur.
    for (uint8_t& v : two) v = uint8_t(rng() % 4);
    const BppTiles o = oneBppTiles(tilesOf(one));
    ASSERT_FALSE(o.misfit);
    EXPECT_EQ(smsdecode::decode1bpp(o.bytes, o.color0, o.color1), tilesOf(one));
    EXPECT_EQ(o.color0, std::min(a, b));
    EXPECT_EQ(o.bytes, testfmt::plain1bpp(tilesOf(one), a == b ? 16 : std::max(a, b)));
    const BppTiles t = twoBppTiles(tilesOf(two));
    ASSERT_FALSE(t.misfit);
    EXPECT_EQ(smsdecode::decode2bpp(t.bytes), tilesOf(two));
    EXPECT_EQ(t.bytes, testfmt::plain2bpp(tilesOf(two)));
  }
}

}  // namespace
