// psgCompress against the test's own decoder, greedy compressor and
// exhaustive search, and the format's worked example.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <stdexcept>
#include <string>

#include "greedy.hpp"
#include "psg_decoder.hpp"
#include "psgcompr.hpp"
#include "shortest.hpp"

namespace {

using Bytes = std::vector<uint8_t>;
using Plane = std::array<uint8_t, 8>;

// A 32-byte tile from its four planes (row r of plane p at byte 4r + p).
Bytes tileOf(const Plane& p0, const Plane& p1, const Plane& p2, const Plane& p3) {
  Bytes t(32);
  const Plane* planes[4] = {&p0, &p1, &p2, &p3};
  for (int r = 0; r < 8; ++r)
    for (int p = 0; p < 4; ++p) t[4 * r + p] = (*planes[p])[r];
  return t;
}

Plane inverted(Plane p) {
  for (uint8_t& b : p) b ^= 0xFF;
  return p;
}

Plane with(Plane p, int row, uint8_t value) {
  p[row] = value;
  return p;
}

const Plane Z{};
const Plane F{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// Eight different values, none equal to a row of another or its inverse.
const Plane A{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
const Plane B{0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
const Plane C{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes bytesOf(const Plane& p) { return {p.begin(), p.end()}; }

std::string hex(const Bytes& b) {
  std::string s;
  char buf[4];
  for (uint8_t v : b) snprintf(buf, sizeof buf, "%02x ", v), s += buf;
  return s;
}

TEST(PsgCompress, WorkedExampleOfTheFormatByteForByte) {
  const Bytes tiles = {
      0x18, 0xe7, 0xff, 0x00, 0x24, 0xdb, 0xff, 0x00, 0x42, 0xbd, 0xff, 0x00, 0x81, 0x7e, 0xff, 0x00,
      0xff, 0x00, 0xff, 0x00, 0x7e, 0x81, 0xff, 0x00, 0x3c, 0xc3, 0xff, 0x00, 0x5a, 0xa5, 0xff, 0x00,
      0x3c, 0x3c, 0x00, 0x99, 0x3c, 0x3c, 0x00, 0x99, 0x3c, 0x3c, 0x00, 0x99, 0x3c, 0xff, 0x00, 0x99,
      0x3c, 0x3c, 0x00, 0x99, 0x3c, 0x3c, 0x00, 0x99, 0x42, 0x42, 0x00, 0x99, 0x81, 0x81, 0x00, 0x99};
  const Bytes expected = {0x02, 0x00, 0xe4, 0x18, 0x24, 0x42, 0x81, 0xff, 0x7e, 0x3c, 0x5a,
                          0x10, 0xa2, 0xfc, 0x3c, 0x42, 0x81, 0x20, 0xef, 0xff, 0xff, 0x99};
  EXPECT_EQ(hex(psgCompress(tiles)), hex(expected));
  EXPECT_EQ(smsdecode::decodePsg(expected), tiles);
  EXPECT_EQ(testfmt::shortestPsg(tiles), expected.size());
}

struct PlaneCase {
  const char* name;
  Bytes tile;
  Bytes record;  // E, then the planes' data, worked out by hand from the format
};

// One tile each: the record after the count 01 00.
const std::vector<PlaneCase>& planeCases() {
  static const std::vector<PlaneCase> cases = {
      {"all_0x00", tileOf(Z, Z, Z, Z), {0x00}},
      {"all_0xFF", tileOf(F, F, F, F), {0x55}},
      // A plane equal to an earlier one still takes the 0-byte code.
      {"0x00_and_0xFF_mixed", tileOf(F, Z, F, Z), {0x44}},
      {"raw", tileOf(A, Z, Z, Z), cat({{0xC0}, bytesOf(A)})},
      {"whole_copy_plain", tileOf(A, B, A, B), cat({{0xFA}, bytesOf(A), bytesOf(B), {0x00, 0x01}})},
      {"whole_copy_of_plane_2", tileOf(A, B, C, C),
       cat({{0xFE}, bytesOf(A), bytesOf(B), bytesOf(C), {0x02}})},
      {"whole_copy_inverted", tileOf(A, inverted(A), B, inverted(B)),
       cat({{0xEE}, bytesOf(A), {0x10}, bytesOf(B), {0x12}})},
      // Rows 2 and 5 differ: mask 11011011.
      {"partial_copy_plain", tileOf(A, with(with(A, 2, 0x99), 5, 0x9A), Z, Z),
       cat({{0xE0}, bytesOf(A), {0x20, 0xDB, 0x99, 0x9A}})},
      {"partial_copy_inverted", tileOf(A, with(inverted(A), 0, 0x55), Z, Z),
       cat({{0xE0}, bytesOf(A), {0x40, 0x7F, 0x55}})},
      {"partial_copy_of_plane_2_inverted", tileOf(A, B, C, with(inverted(C), 7, 0x00)),
       cat({{0xFE}, bytesOf(A), bytesOf(B), bytesOf(C), {0x42, 0xFE, 0x00}})},
      {"common_value", tileOf({0x3c, 0x3c, 0x3c, 0x3c, 0x3c, 0x3c, 0x42, 0x81}, Z, Z, Z),
       {0x80, 0xFC, 0x3c, 0x42, 0x81}},
      {"common_value_on_every_row", tileOf({0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77}, Z, Z, F),
       {0x81, 0xFF, 0x77}},
      // 4 rows either way: the common value wins the tie.
      {"common_value_over_partial_copy_at_a_tie",
       tileOf(A, {0x01, 0x02, 0x03, 0x04, 0x66, 0x66, 0x66, 0x66}, Z, Z),
       cat({{0xE0}, bytesOf(A), {0x0F, 0x66, 0x01, 0x02, 0x03, 0x04}})},
      {"partial_copy_over_common_value",
       tileOf(A, {0x01, 0x02, 0x03, 0x04, 0x05, 0x66, 0x66, 0x66}, Z, Z),
       cat({{0xE0}, bytesOf(A), {0x20, 0xF8, 0x66, 0x66, 0x66}})},
      // Masks next to the method values 0x03, 0x13, 0x23, 0x43 are common values.
      {"common_value_mask_0x23", tileOf({0x01, 0x02, 0x77, 0x04, 0x05, 0x06, 0x77, 0x77}, Z, Z, Z),
       {0x80, 0x23, 0x77, 0x01, 0x02, 0x04, 0x05, 0x06}},
      {"common_value_mask_0x43", tileOf({0x01, 0x77, 0x03, 0x04, 0x05, 0x06, 0x77, 0x77}, Z, Z, Z),
       {0x80, 0x43, 0x77, 0x01, 0x03, 0x04, 0x05, 0x06}},
      {"common_value_mask_0x13", tileOf({0x01, 0x02, 0x03, 0x77, 0x05, 0x06, 0x77, 0x77}, Z, Z, Z),
       {0x80, 0x13, 0x77, 0x01, 0x02, 0x03, 0x05, 0x06}},
      // Planes 1-3 of the second tile equal planes of the first, which the
      // console's buffer still holds there: never copied, the plane is raw.
      {"copies_stay_in_the_tile", cat({tileOf(A, B, C, Z), tileOf(Z, A, B, C)}),
       cat({{0xFC}, bytesOf(A), bytesOf(B), bytesOf(C), {0x3F}, bytesOf(A), bytesOf(B), bytesOf(C)})},
  };
  return cases;
}

TEST(PsgCompress, EachPlaneEncoding) {
  for (const PlaneCase& c : planeCases()) {
    SCOPED_TRACE(c.name);
    const size_t count = c.tile.size() / 32;
    const Bytes expected = cat({{uint8_t(count), 0x00}, c.record});
    const Bytes out = psgCompress(c.tile);
    EXPECT_EQ(hex(out), hex(expected));
    EXPECT_EQ(smsdecode::decodePsg(out), c.tile);
    EXPECT_EQ(out.size(), testfmt::shortestPsg(c.tile));
  }
}

// A value on two rows whose mask is a method value (0x11 = rows 3 and 7, ...)
// would be read as a copy; two rows never pay anyway, so the plane is raw.
TEST(PsgCompress, MasksThatAreMethodValuesAreNeverWritten) {
  for (uint8_t mask : {0x03, 0x11, 0x12, 0x21, 0x22, 0x41, 0x42}) {
    SCOPED_TRACE(int(mask));
    Plane p = A;
    for (int row = 0; row < 8; ++row)
      if (mask & (0x80 >> row)) p[row] = 0x77;
    const Bytes tile = tileOf(p, Z, Z, Z);
    EXPECT_EQ(hex(psgCompress(tile)), hex(cat({{0x01, 0x00, 0xC0}, bytesOf(p)})));
  }
}

TEST(PsgCompress, NoTilesGiveAnEmptyFile) {
  EXPECT_TRUE(psgCompress({}).empty());
}

TEST(PsgCompress, CountIsLittleEndianFirst) {
  Bytes tiles;
  for (int t = 0; t < 300; ++t) {
    Bytes one = tileOf(A, B, C, Z);
    one[0] = uint8_t(t);  // plane 0, row 0
    tiles.insert(tiles.end(), one.begin(), one.end());
  }
  const Bytes out = psgCompress(tiles);
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[0], 0x2C);
  EXPECT_EQ(out[1], 0x01);
  EXPECT_EQ(smsdecode::decodePsg(out), tiles);
}

TEST(PsgCompress, ThrowsOnBadSizes) {
  EXPECT_THROW(psgCompress(Bytes(31)), std::invalid_argument);
  EXPECT_THROW(psgCompress(Bytes(33)), std::invalid_argument);
  EXPECT_THROW(psgCompress(Bytes(32 * 65536)), std::invalid_argument);
  const Bytes most(32 * 65535, 0x00);
  const Bytes out = psgCompress(most);
  EXPECT_EQ(out.size(), 2u + 65535u);  // count FF FF, then E = 00 for each tile
  EXPECT_EQ(smsdecode::decodePsg(out), most);
}

// Tiles whose planes come from a few values, copies, inversions and edits, so
// that every encoding turns up, mixed with fully random ones.
Bytes randomTiles(std::mt19937& rng, size_t count) {
  std::uniform_int_distribution<int> byte(0, 255), pick(0, 9), row(0, 7);
  const uint8_t few[] = {0x00, 0xFF, 0x3C, 0x81, 0x18};
  Bytes tiles;
  for (size_t t = 0; t < count; ++t) {
    Plane planes[4];
    for (int p = 0; p < 4; ++p) {
      Plane& q = planes[p];
      const int how = pick(rng);
      if (how <= 1 || p == 0) {
        for (uint8_t& b : q) b = how == 0 ? few[byte(rng) % 5] : uint8_t(byte(rng));
      } else if (how <= 5) {
        q = planes[byte(rng) % p];
        if (how >= 4) q = inverted(q);
      } else {
        q.fill(few[byte(rng) % 5]);
      }
      for (int edits = pick(rng) % 4; edits > 0; --edits) q[row(rng)] = uint8_t(byte(rng));
    }
    const Bytes one = tileOf(planes[0], planes[1], planes[2], planes[3]);
    tiles.insert(tiles.end(), one.begin(), one.end());
  }
  return tiles;
}

TEST(PsgCompress, RandomTilesRoundTripAndNeverExceedTheGreedyChoice) {
  std::mt19937 rng(14);
  for (int round = 0; round < 50; ++round) {
    const Bytes tiles = randomTiles(rng, 1 + round * 7);
    const Bytes out = psgCompress(tiles);
    ASSERT_EQ(smsdecode::decodePsg(out), tiles) << "round " << round;
    EXPECT_LE(out.size(), testfmt::greedyPsg(tiles).size()) << "round " << round;
    EXPECT_LE(out.size(), 2 + 33 * tiles.size() / 32);
  }
}

TEST(PsgCompress, FewestBytesOnEveryPlaneAgainstAnExhaustiveSearch) {
  std::mt19937 rng(1414);
  const Bytes tiles = randomTiles(rng, 60);
  for (size_t t = 0; t < tiles.size() / 32; ++t) {
    const Bytes one(tiles.begin() + 32 * t, tiles.begin() + 32 * (t + 1));
    EXPECT_EQ(psgCompress(one).size(), testfmt::shortestPsg(one)) << "tile " << t << ": " << hex(one);
  }
}

}  // namespace
