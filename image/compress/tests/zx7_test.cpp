// zx7Compress against the test's own decoder, greedy encoder and exhaustive
// search, and the format's worked example.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "lz_greedy.hpp"
#include "lz_shortest.hpp"
#include "zx7.hpp"
#include "zx7_decoder.hpp"

namespace {

using Bytes = std::vector<uint8_t>;
using smsdecode::decodeZx7;
using smsdecode::LoadError;

std::string hex(const Bytes& b) {
  std::string s;
  char buf[4];
  for (uint8_t v : b) snprintf(buf, sizeof buf, "%02x ", v), s += buf;
  return s;
}

// Bytes in which no 2-byte pair occurs twice (a de Bruijn sequence of pairs,
// up to 65536 bytes): no copy but those a test makes. For each a: a, then
// a b for each b above a.
Bytes filler(size_t n) {
  Bytes b;
  for (unsigned a = 0; a < 256 && b.size() < n; ++a) {
    b.push_back(uint8_t(a));
    for (unsigned c = a + 1; c < 256; ++c) b.push_back(uint8_t(a)), b.push_back(uint8_t(c));
  }
  b.resize(n);
  return b;
}

// A stream's fewest bits made into bytes: the first byte, then bits
// (literals 9, the end 18) rounded up.
size_t streamBytes(size_t bits) { return 1 + (bits + 18 + 7) / 8; }

void expectRoundTrip(const Bytes& data, const Bytes& stream) {
  EXPECT_EQ(decodeZx7(stream), data);
}

// The decoder first: it reads the worked example and hand-made streams as
// the format says, and refuses what the loaders would misread.
TEST(Zx7Decoder, ReadsTheWorkedExample) {
  EXPECT_EQ(decodeZx7({0x11, 0x25, 0x22, 0x33, 0x02, 0x4b, 0x44, 0x00, 0x00, 0x00, 0x80}),
            (Bytes{0x11, 0x22, 0x33, 0x11, 0x22, 0x33, 0x11, 0x22, 0x33, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44}));
  // x, a copy of 2 from 1 back (flag 1, gamma 1, byte 00), the end.
  EXPECT_EQ(decodeZx7({0x78, 0xe0, 0x00, 0x00, 0x10}), (Bytes{0x78, 0x78, 0x78}));
  // The stream stops at the end marker's bit byte: the two bytes the loaders
  // read after it are not needed.
  EXPECT_EQ(decodeZx7({0x5a, 0x80, 0x00, 0x40}), (Bytes{0x5a}));
}

TEST(Zx7Decoder, RefusesStreamsTheLoadersWouldMisread) {
  const Bytes example = {0x11, 0x25, 0x22, 0x33, 0x02, 0x4b, 0x44, 0x00, 0x00, 0x00, 0x80};
  struct Case {
    const char* name;
    Bytes stream;
    size_t at;
    std::string says;
  };
  Bytes cut(example.begin(), example.end() - 1), longer = example;
  longer.push_back(0x00);
  const std::vector<Case> cases = {
      {"empty", {}, 0, "first byte"},
      {"cut_short", cut, 10, "cut short"},
      {"bytes_after_the_end", longer, 11, "after the end"},
      {"copy_from_before_the_first_byte", {0x78, 0xe0, 0x01, 0x00, 0x10}, 2, "before the first byte"},
      {"seventeen_zero_bits", {0x78, 0x80, 0x00, 0x00}, 3, "more than 16 zero bits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      decodeZx7(c.stream);
      ADD_FAILURE() << "decoded";
    } catch (const LoadError& e) {
      EXPECT_EQ(e.at, c.at);
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(decodeZx7(example, 15), LoadError);  // past the output limit
  EXPECT_EQ(decodeZx7(example, 16).size(), 16u);
}

TEST(Zx7Compress, WorkedExampleOfTheFormatByteForByte) {
  const Bytes data = {0x11, 0x22, 0x33, 0x11, 0x22, 0x33, 0x11, 0x22, 0x33, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44};
  const Bytes expected = {0x11, 0x25, 0x22, 0x33, 0x02, 0x4b, 0x44, 0x00, 0x00, 0x00, 0x80};
  EXPECT_EQ(hex(zx7Compress(data)), hex(expected));
  EXPECT_EQ(testfmt::shortestZx7(data), expected.size());
}

TEST(Zx7Compress, NoDataIsNoStreamAndOneByteIsThatByteAndTheEnd) {
  EXPECT_TRUE(zx7Compress({}).empty());
  EXPECT_EQ(hex(zx7Compress({0x5a})), hex({0x5a, 0x80, 0x00, 0x40}));
}

// A copy from exactly `offset` back: near (1 byte) up to 128, far (1 byte and
// 4 bits) from 129 to 2176, and none beyond.
TEST(Zx7Compress, OffsetLimits) {
  struct Case {
    size_t offset;
    bool copies;
  };
  for (const Case c : {Case{1, true}, {2, true}, {127, true}, {128, true}, {129, true}, {130, true},
                       {2175, true}, {2176, true}, {2177, false}}) {
    SCOPED_TRACE(c.offset);
    Bytes data = filler(c.offset);
    for (int k = 0; k < 6; ++k) data.push_back(data[data.size() - c.offset]);  // overlapping below 6
    const Bytes stream = zx7Compress(data);
    expectRoundTrip(data, stream);
    EXPECT_EQ(stream.size(), testfmt::shortestZx7(data));
    if (!c.copies) {
      EXPECT_EQ(stream.size(), streamBytes(9 * (data.size() - 1)));
    } else if (c.offset >= 128) {
      // 6 bytes: 1 + 5 + 8 bits for the copy, 4 more from beyond 128.
      EXPECT_EQ(stream.size(), streamBytes(9 * (c.offset - 1) + 14 + (c.offset > 128 ? 4 : 0)));
    }
  }
}

// A run: the first byte, then one copy from 1 back; its gamma code takes
// 2k + 1 bits for lengths 2^k + 1 to 2^(k+1), up to 65536; 65537 bytes take
// a literal more.
TEST(Zx7Compress, CopyLengthsAtTheGammaCodesBucketEdges) {
  struct Case {
    size_t length;
    size_t bits;
  };
  const std::vector<Case> cases = {{2, 10},      {3, 12},      {4, 12},       {5, 14},        {8, 14},
                                   {9, 16},      {16, 16},     {17, 18},      {256, 24},      {257, 26},
                                   {32768, 38},  {32769, 40},  {65536, 40},   {65537, 40 + 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const Bytes data(c.length + 1, 0xA5);
    const Bytes stream = zx7Compress(data);
    expectRoundTrip(data, stream);
    EXPECT_EQ(stream.size(), streamBytes(c.bits));
    EXPECT_LE(stream.size(), testfmt::greedyZx7(data).size());
  }
}

// Small data of few values and repeats at every distance: the encoder's size
// is the exhaustive search's, and the greedy encoder never does better.
TEST(Zx7Compress, EqualsTheExhaustiveSearchOnSmallData) {
  std::mt19937 rng(21);
  for (int t = 0; t < 300; ++t) {
    const size_t n = 1 + rng() % (t % 10 == 0 ? 700 : 90);
    const unsigned values = 1 + rng() % 4;
    Bytes data(n);
    for (size_t k = 0; k < n; ++k)
      data[k] = k > 140 && rng() % 3 == 0 ? data[k - 120 - rng() % 20] : uint8_t(rng() % values);
    SCOPED_TRACE(hex(data));
    const Bytes stream = zx7Compress(data);
    expectRoundTrip(data, stream);
    ASSERT_EQ(stream.size(), testfmt::shortestZx7(data));
    EXPECT_LE(stream.size(), testfmt::greedyZx7(data).size());
  }
}

// Larger data of every kind: runs of one byte or a pattern, near and far
// repeats, noise; never longer than the greedy encoder's stream, which the
// decoder reads too.
TEST(Zx7Compress, RandomDataRoundTripsAndNeverLosesToTheGreedyEncoder) {
  std::mt19937 rng(7);
  for (int t = 0; t < 60; ++t) {
    const size_t n = 1 + rng() % 5000;
    Bytes data(n);
    const int kind = t % 4;
    for (size_t k = 0; k < n; ++k) {
      if (kind == 0) data[k] = uint8_t(rng());
      if (kind == 1) data[k] = (k / (1 + t)) % 3 ? 0 : uint8_t(rng() % 4);
      if (kind == 2) data[k] = k >= 2176 && rng() % 4 ? data[k - 2176 + rng() % 3] : uint8_t(rng() % 16);
      if (kind == 3) data[k] = k > 64 && rng() % 8 ? data[k - 1 - rng() % 64] : uint8_t(rng());
    }
    SCOPED_TRACE(t);
    const Bytes stream = zx7Compress(data), greedy = testfmt::greedyZx7(data);
    expectRoundTrip(data, stream);
    expectRoundTrip(data, greedy);
    EXPECT_LE(stream.size(), greedy.size());
  }
}

}  // namespace
