// stc4Compress against the decoder, the greedy encoder and the shortest-path
// search written from the format, and the format's worked example.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "greedy_tiles.hpp"
#include "hex_text.hpp"
#include "shortest_tiles.hpp"
#include "stc4_decoder.hpp"
#include "stc4compr.hpp"

namespace {

using Bytes = std::vector<uint8_t>;
using smsdecode::Stc4Buffer;
using testfmt::hex;

Bytes repeated(const Bytes& group, size_t times) {
  Bytes out;
  for (size_t n = 0; n < times; ++n) out.insert(out.end(), group.begin(), group.end());
  return out;
}

// Four different values, so a byte taken from the buffer, or from the wrong place in it, shows in
// the output.
const Stc4Buffer kEarlier = {0x11, 0x22, 0x33, 0x44};  // what an earlier load left

TEST(Stc4Decoder, ReadsEachKindOfControlByteAsTheFormatSays) {
  struct Case {
    const char* name;
    Bytes stream, written;
  };
  // Below 0x20 a control byte counts repeats of the buffered group: 0x02 writes it twice more,
  // which makes three with the original. From 0x20 to 0x3F it is a diff, where 0x10 inverts the
  // kept bytes and the low four bits mark raw ones, 0x08 for the first byte. So 0x39 inverts, and
  // reads the 1st and 4th bytes from the stream.
  const std::vector<Case> cases = {
      {"no_data", {0x00}, {}},
      {"stc0_group_then_repeats", {0x4B, 0x3C, 0x02, 0x00}, repeated({0x3C, 0x3C, 0x00, 0xFF}, 3)},
      {"repeat_31", {0xAA, 0x1F, 0x00}, Bytes(4 * 32, 0x00)},
      {"diff_inverted_no_raw_byte", {0x4B, 0x3C, 0x30, 0x00}, {0x3C, 0x3C, 0x00, 0xFF, 0xC3, 0xC3, 0xFF, 0x00}},
      {"diff_raw_2nd_byte", {0x4B, 0x3C, 0x24, 0x81, 0x00}, {0x3C, 0x3C, 0x00, 0xFF, 0x3C, 0x81, 0x00, 0xFF}},
      // Raw bytes are written as they are, not inverted.
      {"diff_inverted_raw_1st_and_4th", {0x4B, 0x3C, 0x39, 0x12, 0x34, 0x00},
       {0x3C, 0x3C, 0x00, 0xFF, 0x12, 0xC3, 0xFF, 0x34}},
      {"diff_all_raw_first", {0x2F, 1, 2, 3, 4, 0x01, 0x00}, {1, 2, 3, 4, 1, 2, 3, 4}},
      {"diff_stores_what_it_wrote", {0x4B, 0x3C, 0x30, 0x01, 0x00},
       {0x3C, 0x3C, 0x00, 0xFF, 0xC3, 0xC3, 0xFF, 0x00, 0xC3, 0xC3, 0xFF, 0x00}},
      {"control_byte_repeated", {0x80, 0x00}, {0x00, 0x80, 0x80, 0x80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const smsdecode::Stc4Load load = smsdecode::decodeStc4(c.stream);
    EXPECT_EQ(hex(load.bytes), hex(c.written));
    // A stream without data has no last group, and end() - 4 would point before the start of the
    // empty vector.
    if (!c.written.empty()) {
      // ASSERT leaves the test here, as the next line dereferences the buffer.
      ASSERT_TRUE(load.buffer.has_value());
      EXPECT_EQ(hex(Bytes(load.buffer->begin(), load.buffer->end())), hex(Bytes(c.written.end() - 4, c.written.end())));
    }
  }
}

TEST(Stc4Decoder, ReportsTheByteWhereAStreamFails) {
  struct Case {
    const char* name;
    Bytes stream;
    size_t at;
  };
  // A read of the unwritten buffer fails at the control byte that asks for it, not at the raw
  // bytes after it. 0x2E keeps the 4th byte and so is refused as a first group, while 0x2F reads
  // all four from the stream and is accepted.
  const std::vector<Case> cases = {
      {"empty", {}, 0},
      {"no_end_byte", {0xAA, 0x01}, 2},
      {"cut_inside_a_group", {0x55, 1, 2}, 3},
      {"cut_inside_a_diff", {0xAA, 0x2F, 1}, 3},
      {"byte_after_the_end", {0xAA, 0x00, 0x01}, 2},
      {"repeat_before_any_group", {0x01, 0x00}, 0},
      {"diff_before_any_group", {0x20, 0x00}, 0},
      {"diff_keeping_one_byte_before_any_group", {0x2E, 1, 2, 3, 0x00}, 0},
      {"inverted_diff_before_any_group", {0x30, 0x00}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      smsdecode::decodeStc4(c.stream);
      ADD_FAILURE() << "decoded";
    } catch (const smsdecode::LoadError& e) {
      EXPECT_EQ(e.at, c.at) << e.what();
    }
  }
}

// With the buffer's earlier bytes given, a stream that reads them loads;
// one load's buffer is the next one's start.
TEST(Stc4Decoder, TakesTheBufferAnEarlierLoadLeft) {
  const smsdecode::Stc4Load first = smsdecode::decodeStc4({0x02, 0x00}, kEarlier);
  EXPECT_EQ(hex(first.bytes), hex(repeated({0x11, 0x22, 0x33, 0x44}, 2)));
  // 0x2E takes three raw bytes and keeps the 4th, so the 0x44 from kEarlier is still there after
  // two loads.
  const smsdecode::Stc4Load second = smsdecode::decodeStc4({0x2E, 0x01, 0x02, 0x03, 0x00}, first.buffer);
  EXPECT_EQ(hex(second.bytes), hex({0x01, 0x02, 0x03, 0x44}));
  // A load without data hands its starting buffer on unchanged; started with none, it reports
  // none.
  const smsdecode::Stc4Load third = smsdecode::decodeStc4({0x00}, second.buffer);
  EXPECT_TRUE(third.bytes.empty());
  EXPECT_EQ(third.buffer, (Stc4Buffer{0x01, 0x02, 0x03, 0x44}));
  EXPECT_FALSE(smsdecode::decodeStc4({0x00}).buffer.has_value());
}

// The fourth group is the inverse of the third (30). The fifth is a diff against those inverted
// bytes, not the original ones: 24 81 keeps C3, FF and 00 and replaces the second byte.
TEST(Stc4Compress, WorkedExampleOfTheFormatByteForByte) {
  const Bytes tile = {0x3c, 0x3c, 0x00, 0xff, 0x3c, 0x3c, 0x00, 0xff, 0x3c, 0x3c, 0x00, 0xff,
                      0xc3, 0xc3, 0xff, 0x00, 0xc3, 0x81, 0xff, 0x00, 0x99, 0x99, 0x99, 0x99,
                      0x00, 0x80, 0x80, 0x80, 0x66, 0x66, 0x66, 0x66};
  const Bytes expected = {0x4b, 0x3c, 0x02, 0x30, 0x24, 0x81, 0x40, 0x99, 0x80, 0x40, 0x66, 0x00};
  EXPECT_EQ(hex(stc4Compress(tile)), hex(expected));
  EXPECT_EQ(smsdecode::decodeStc4(expected).bytes, tile);
  EXPECT_EQ(testfmt::shortestStc4(tile), expected.size());
}

TEST(Stc4Compress, EdgeCasesOfTheFormat) {
  const Bytes g = {0x12, 0x34, 0x56, 0x78};
  struct Case {
    const char* name;
    Bytes data, stream;  // the stream without its end byte
  };
  // The bytes are exact, so they also settle ties: a repeat of 32 could be 1F 01 or 01 1F at the
  // same cost, and the longest repeat is expected first. In the inverse case each byte is the
  // complement of the one four places before, 12 and ED for example.
  const std::vector<Case> cases = {
      {"no_data", {}, {}},
      // The buffer may hold these very bytes from an earlier load: never used.
      {"first_group_never_refers_to_the_buffer", g, {0x55, 0x12, 0x34, 0x56, 0x78}},
      {"equal_group_one_repeat", repeated(g, 2), {0x55, 0x12, 0x34, 0x56, 0x78, 0x01}},
      {"longest_repeat_31", repeated(g, 32), {0x55, 0x12, 0x34, 0x56, 0x78, 0x1F}},
      {"repeat_of_32_takes_two_bytes", repeated(g, 33), {0x55, 0x12, 0x34, 0x56, 0x78, 0x1F, 0x01}},
      {"inverse_group", {0x12, 0x34, 0x56, 0x78, 0xED, 0xCB, 0xA9, 0x87}, {0x55, 0x12, 0x34, 0x56, 0x78, 0x30}},
      {"diff_one_raw_byte", {0x12, 0x34, 0x56, 0x78, 0x12, 0x99, 0x56, 0x78},
       {0x55, 0x12, 0x34, 0x56, 0x78, 0x24, 0x99}},
      {"inverted_diff_with_raw_bytes", {0x12, 0x34, 0x56, 0x78, 0x01, 0xCB, 0xA9, 0x02},
       {0x55, 0x12, 0x34, 0x56, 0x78, 0x39, 0x01, 0x02}},
      // 00 FF xx xx: STC0's 11-style codes cost as little as a diff; no diff pays.
      {"stc0_group_after_a_different_one", {0x12, 0x34, 0x56, 0x78, 0x00, 0xFF, 0x00, 0xFF},
       {0x55, 0x12, 0x34, 0x56, 0x78, 0xBB}},
      {"control_byte_repeat", {0x00, 0x80, 0x80, 0x80}, {0x80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes expected = c.stream;
    expected.push_back(0x00);
    const Bytes out = stc4Compress(c.data);
    EXPECT_EQ(hex(out), hex(expected));
    // Decoded without a buffer, the stream fails if it reads one too early; decoded with kEarlier,
    // it must give the same data.
    EXPECT_EQ(smsdecode::decodeStc4(out).bytes, c.data);
    EXPECT_EQ(smsdecode::decodeStc4(out, kEarlier).bytes, c.data);
    // The search runs on up to 16 groups; the runs of 32 and 33 groups rest on their expected
    // bytes alone.
    if (c.data.size() <= 64) {
      EXPECT_EQ(out.size(), testfmt::shortestStc4(c.data));
    }
  }
}

TEST(Stc4Compress, RunsOfEveryLengthUpToTwoLongestRepeats) {
  // 0x6C is 01 10 11 00, so this group costs two bytes, 6C AB.
  const Bytes g = {0xAB, 0x00, 0xFF, 0xAB};
  // Up to 65 groups: one written out and two repeats of 31 cover 63, so the last two lengths need
  // a third repeat byte. The size formula rounds (n - 1) / 31 up: n = 32 gives 4 bytes, n = 33
  // gives 5.
  for (size_t n = 1; n <= 2 * 31 + 3; ++n) {
    SCOPED_TRACE(n);
    const Bytes data = repeated(g, n);
    const Bytes out = stc4Compress(data);
    EXPECT_EQ(smsdecode::decodeStc4(out).bytes, data);
    // One group, a repeat byte for each 31 (or fewer) more, the end byte.
    EXPECT_EQ(out.size(), 2 + (n - 1 + 30) / 31 + 1);
  }
}

TEST(Stc4Compress, ThrowsWhenNotWholeGroups) {
  // One whole group and two bytes over.
  EXPECT_THROW(stc4Compress(Bytes(6)), std::invalid_argument);
}

// Groups of a tile-like kind: repeats, inverses, small edits of the group
// before, groups of a few values, and noise.
Bytes randomGroups(std::mt19937& rng, size_t groups) {
  const uint8_t few[] = {0x00, 0xFF, 0x3C, 0x80, 0x84, 0x18};
  Bytes out;
  for (size_t g = 0; g < groups; ++g) {
    // The first group has nothing before it to repeat or invert, so it draws from the few values.
    const unsigned how = g == 0 ? 0 : rng() % 6;
    for (int k = 0; k < 4; ++k) {
      // The vector grows by one byte each pass, so size() - 4 stays on the same column of the
      // group before.
      const uint8_t before = g == 0 ? 0 : out[out.size() - 4];
      uint8_t b = few[rng() % 6];
      if (how == 1) b = before;
      if (how == 2) b = uint8_t(~before);
      // Kinds 3 and 4 choose for each byte, keeping or inverting about two in three, which gives
      // groups that suit plain and inverted diffs with a few raw bytes.
      if (how == 3) b = rng() % 3 ? before : uint8_t(rng());
      if (how == 4) b = rng() % 3 ? uint8_t(~before) : few[rng() % 6];
      if (how == 5) b = uint8_t(rng());
      out.push_back(b);
    }
  }
  return out;
}

TEST(Stc4Compress, RandomDataRoundTripsWhateverTheBufferHeldAndNeverExceedsTheGreedyEncoder) {
  std::mt19937 rng(44);
  for (int round = 0; round < 200; ++round) {
    const Bytes data = randomGroups(rng, 1 + round * 3);
    const Bytes out = stc4Compress(data);
    // Unknown earlier state: the decoder refuses any read of the buffer before it is written.
    ASSERT_EQ(smsdecode::decodeStc4(out).bytes, data) << "round " << round;
    EXPECT_LE(out.size(), testfmt::greedyStc4(data).size()) << "round " << round;
  }
}

TEST(Stc4Compress, FewestBytesAgainstAShortestPathSearch) {
  std::mt19937 rng(4444);
  // Lengths cycle through 1 to 40 groups, enough for a choice made early to affect the cost of
  // later groups.
  for (int round = 0; round < 100; ++round) {
    const Bytes data = randomGroups(rng, 1 + round % 40);
    // Only sizes are compared, since different streams can tie for the fewest bytes.
    EXPECT_EQ(stc4Compress(data).size(), testfmt::shortestStc4(data)) << hex(data);
  }
}

}  // namespace
