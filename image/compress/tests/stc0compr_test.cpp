// stc0Compress against the decoder, the greedy encoder and the exhaustive
// search written from the format, and the format's worked example.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "greedy_tiles.hpp"
#include "hex_text.hpp"
#include "shortest_tiles.hpp"
#include "stc0_decoder.hpp"
#include "stc0compr.hpp"

namespace {

using Bytes = std::vector<uint8_t>;
using testfmt::hex;

// The encoder tests below judge their output with this decoder, so it is checked here on streams
// written by hand.
TEST(Stc0Decoder, ReadsEachCodeAsTheFormatSays) {
  struct Case {
    const char* name;
    Bytes stream, written;
  };
  // A control byte holds four 2-bit codes, high bits first. 0xB4 is 10 11 01 00: write 00, write
  // FF, read 3C, repeat 3C. A control byte with 00 on top ends the stream, so 0x3F closes it just
  // as 0x00 does.
  const std::vector<Case> cases = {
      {"no_data", {0x00}, {}},
      {"end_byte_low_bits_not_looked_at", {0xAA, 0x3F}, {0x00, 0x00, 0x00, 0x00}},
      {"codes_10_11", {0xB4, 0x3C, 0x00}, {0x00, 0xFF, 0x3C, 0x3C}},
      {"00_repeats_the_control_byte_before_a_raw_byte", {0x84, 0x5A, 0x00}, {0x00, 0x84, 0x5A, 0x5A}},
      {"00_on_every_later_byte_repeats_the_control_byte", {0xC0, 0x00}, {0xFF, 0xC0, 0xC0, 0xC0}},
      {"00_repeats_the_latest_raw_byte", {0x51, 0x3C, 0x42, 0x3C, 0x00}, {0x3C, 0x42, 0x42, 0x3C}},
      {"four_raw_bytes", {0x55, 1, 2, 3, 4, 0x00}, {1, 2, 3, 4}},
      {"two_groups", {0xFF, 0x40, 0x07, 0x00}, {0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x07, 0x07, 0x07}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hex(smsdecode::decodeStc0(c.stream)), hex(c.written));
  }
}

TEST(Stc0Decoder, ReportsTheByteWhereAStreamFails) {
  struct Case {
    const char* name;
    Bytes stream;
    size_t at;
  };
  // A cut stream fails at its own length, the place of the byte it lacks; one with bytes left over
  // fails at the first byte after the end byte.
  const std::vector<Case> cases = {
      {"empty", {}, 0},
      {"no_end_byte", {0xAA}, 1},
      {"cut_inside_raw_bytes", {0x55, 1, 2}, 3},
      {"byte_after_the_end", {0xAA, 0x00, 0x00}, 2},
      {"group_after_the_end", {0x00, 0xAA}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // EXPECT_THROW would check the exception's type alone; the catch also gets at the failing
    // position.
    try {
      smsdecode::decodeStc0(c.stream);
      ADD_FAILURE() << "decoded";
    } catch (const smsdecode::LoadError& e) {
      EXPECT_EQ(e.at, c.at) << e.what();
    }
  }
}

// The eight groups take 2 + 2 + 1 + 5 + 2 + 2 + 1 + 4 bytes, and the end byte makes 20 for 32
// bytes of data.
TEST(Stc0Compress, WorkedExampleOfTheFormatByteForByte) {
  const Bytes tile = {0x00, 0xff, 0x3c, 0x3c, 0x18, 0x18, 0x18, 0x18, 0xff, 0x00, 0x00, 0xff,
                      0x81, 0x42, 0x81, 0x42, 0x00, 0x84, 0x5a, 0x5a, 0x7e, 0x7e, 0x00, 0x00,
                      0x00, 0x00, 0x00, 0x00, 0x3c, 0x42, 0x42, 0x3c};
  const Bytes expected = {0xb4, 0x3c, 0x40, 0x18, 0xeb, 0x55, 0x81, 0x42, 0x81, 0x42,
                          0x84, 0x5a, 0x4a, 0x7e, 0xaa, 0x51, 0x3c, 0x42, 0x3c, 0x00};
  EXPECT_EQ(hex(stc0Compress(tile)), hex(expected));
  EXPECT_EQ(smsdecode::decodeStc0(expected), tile);
  EXPECT_EQ(testfmt::shortestStc0(tile), expected.size());
}

// One group each: the group and the bytes worked out by hand from the format.
TEST(Stc0Compress, EachGroupTakesItsCheapestControlByte) {
  struct Case {
    const char* name;
    Bytes group, stream;
  };
  // Until a raw byte is read, code 00 repeats the control byte itself, and fixed codes in between
  // do not change that: 0x88 is 10 00 10 00 and writes 00 88 00 88. This pays only when the group
  // holds the value of the very control byte its codes spell.
  const std::vector<Case> cases = {
      {"best_case_all_00", {0x00, 0x00, 0x00, 0x00}, {0xAA}},
      {"best_case_all_FF", {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF}},
      {"one_raw_byte_four_times", {0x18, 0x18, 0x18, 0x18}, {0x40, 0x18}},
      {"worst_case_four_raw_bytes", {0x81, 0x42, 0x81, 0x42}, {0x55, 0x81, 0x42, 0x81, 0x42}},
      // The control byte written as a pixel row: 10 00 00 00 = 0x80 writes 00 80 80 80.
      {"control_byte_three_times", {0x00, 0x80, 0x80, 0x80}, {0x80}},
      {"control_byte_at_the_2nd_byte_then_raw", {0x00, 0x84, 0x5A, 0x5A}, {0x84, 0x5A}},
      {"control_byte_after_two_fixed_bytes", {0xFF, 0x00, 0xE0, 0xE0}, {0xE0}},
      {"control_byte_on_the_4th_byte", {0x00, 0xFF, 0x00, 0xB8}, {0xB8}},
      {"control_byte_twice_around_00", {0x00, 0x88, 0x00, 0x88}, {0x88}},
      // A raw byte first: 00 can only repeat it, never the control byte.
      {"after_a_raw_byte_no_control_byte", {0x12, 0x47, 0x47, 0x12}, {0x51, 0x12, 0x47, 0x12}},
      {"raw_byte_repeated_after_fixed_ones", {0x7E, 0x7E, 0x00, 0x00}, {0x4A, 0x7E}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes expected = c.stream;
    expected.push_back(0x00);
    const Bytes out = stc0Compress(c.group);
    EXPECT_EQ(hex(out), hex(expected));
    EXPECT_EQ(smsdecode::decodeStc0(out), c.group);
    EXPECT_EQ(out.size(), testfmt::shortestStc0(c.group));
  }
}

TEST(Stc0Compress, NoDataIsTheEndByteAlone) {
  EXPECT_EQ(hex(stc0Compress({})), hex({0x00}));
  EXPECT_EQ(smsdecode::decodeStc0({0x00}), Bytes{});
}

TEST(Stc0Compress, ThrowsWhenNotWholeGroups) {
  // Three bytes fall short of one group; 33 are eight groups and one byte over.
  EXPECT_THROW(stc0Compress(Bytes(3)), std::invalid_argument);
  EXPECT_THROW(stc0Compress(Bytes(33)), std::invalid_argument);
}

// Bytes drawn mostly from a few values (00, FF, one other, and bytes that
// make good control bytes), so that every code and the control-byte repeat
// turn up, with some fully random groups.
Bytes randomGroups(std::mt19937& rng, size_t groups) {
  // 0x80, 0x84, 0xA0 and 0xC8 begin with a fixed code and have a 00 code before any 01, so as
  // control bytes they write their own value.
  const uint8_t few[] = {0x00, 0xFF, 0x3C, 0x80, 0x84, 0xA0, 0xC8, 0x55};
  Bytes out;
  for (size_t g = 0; g < groups; ++g) {
    // Decided once for the whole group, so about one group in five is random in all four bytes.
    const bool noise = rng() % 5 == 0;
    for (int k = 0; k < 4; ++k) out.push_back(noise ? uint8_t(rng()) : few[rng() % 8]);
  }
  return out;
}

TEST(Stc0Compress, RandomDataRoundTripsAndNeverExceedsTheGreedyEncoder) {
  // The fixed seed gives the same data on each run, so a failing round can be repeated.
  std::mt19937 rng(40);
  for (int round = 0; round < 200; ++round) {
    const Bytes data = randomGroups(rng, 1 + round * 3);
    const Bytes out = stc0Compress(data);
    // A wrong round trip stops the test, since the size of a stream that does not decode to the
    // data means nothing.
    ASSERT_EQ(smsdecode::decodeStc0(out), data) << "round " << round;
    EXPECT_LE(out.size(), testfmt::greedyStc0(data).size()) << "round " << round;
    // Four raw bytes behind a control byte are the most a group can need: 5 bytes for each 4 of
    // data, plus the end byte.
    EXPECT_LE(out.size(), data.size() / 4 * 5 + 1);
  }
}

TEST(Stc0Compress, FewestBytesAgainstAnExhaustiveSearch) {
  std::mt19937 rng(4040);
  for (int round = 0; round < 100; ++round) {
    // Lengths cycle through 1 to 16 groups.
    const Bytes data = randomGroups(rng, 1 + round % 16);
    EXPECT_EQ(stc0Compress(data).size(), testfmt::shortestStc0(data)) << hex(data);
  }
}

// The greedy encoder never finds the control-byte repeat: the cases where
// it matters are really shorter.
TEST(Stc0Compress, ControlByteRepeatBeatsTheGreedyEncoder) {
  // The first group is 80 alone and the second 84 5A, so with the end byte 4 bytes. Without the
  // control-byte repeat they need 90 80 and 94 84 5A, which makes 6.
  const Bytes data = {0x00, 0x80, 0x80, 0x80, 0x00, 0x84, 0x5A, 0x5A};
  EXPECT_EQ(stc0Compress(data).size(), 4u);
  EXPECT_EQ(testfmt::greedyStc0(data).size(), 6u);
}

}  // namespace
