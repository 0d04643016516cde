// stmCompress against the test's own decoder, greedy compressor and
// exhaustive search, and the format's worked example.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

#include "greedy.hpp"
#include "shortest.hpp"
#include "stm_decoder.hpp"
#include "stmcompr.hpp"

namespace {

using Bytes = std::vector<uint8_t>;
using Entries = std::vector<uint16_t>;

std::string hex(const Bytes& b) {
  std::string s;
  char buf[4];
  for (uint8_t v : b) snprintf(buf, sizeof buf, "%02x ", v), s += buf;
  return s;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

void expectRoundTrip(const Entries& entries, size_t width, const Bytes& out) {
  const smsdecode::StmMap map = smsdecode::decodeStm(out);
  EXPECT_EQ(map.width, width);
  EXPECT_EQ(map.entries, entries);
}

// The oracle first: the test decoder reads hand-made streams as the format says.
TEST(StmDecoder, ReadsSetterRulesAsTheFormatSays) {
  // t = 1 saves HH 00; t = 0 sets 02 and leaves the restore pending.
  EXPECT_EQ(smsdecode::decodeStm({0x02, 0x0E, 0x12, 0x04, 0x05, 0x04, 0x06, 0x00}).entries,
            (Entries{0x0205, 0x0006}));
  // t = 1 after a permanent setter saves that setter's HH, not 00.
  EXPECT_EQ(smsdecode::decodeStm({0x02, 0x0A, 0x16, 0x04, 0x05, 0x04, 0x06, 0x00}).entries,
            (Entries{0x0205, 0x0106}));
  // A successive run's carry moves HH on; a pending restore wins over it.
  EXPECT_EQ(smsdecode::decodeStm({0x03, 0x03, 0xFF, 0x04, 0x05, 0x00}).entries,
            (Entries{0x00FF, 0x0100, 0x0105}));
  EXPECT_EQ(smsdecode::decodeStm({0x03, 0x06, 0x03, 0xFF, 0x04, 0x05, 0x00}).entries,
            (Entries{0x00FF, 0x0100, 0x0005}));
  EXPECT_THROW(smsdecode::decodeStm({0x02, 0x04}), smsdecode::LoadError);
  EXPECT_THROW(smsdecode::decodeStm({0x02, 0x04, 0x05, 0x00, 0x00}), smsdecode::LoadError);
}

TEST(StmCompress, WorkedExampleOfTheFormatByteForByte) {
  const Entries entries = {0x0000, 0x0000, 0x0000, 0x0010, 0x0011, 0x0012, 0x0013, 0x0205,
                           0x0007, 0x0009, 0x000B, 0x10FE, 0x10FF, 0x1100, 0x1103, 0x1103};
  const Bytes expected = {0x08, 0x05, 0x00, 0x0b, 0x10, 0x16, 0x04, 0x05, 0x0c,
                          0x07, 0x09, 0x0b, 0x82, 0x07, 0xfe, 0x01, 0x03, 0x00};
  EXPECT_EQ(hex(stmCompress(entries, 8)), hex(expected));
  expectRoundTrip(entries, 8, expected);
  EXPECT_EQ(testfmt::shortestStm(entries), expected.size());
}

Entries repeat(uint16_t e, size_t n) { return Entries(n, e); }
Entries counting(uint16_t from, size_t n, uint16_t step) {
  Entries e;
  for (size_t k = 0; k < n; ++k) e.push_back(uint16_t(from + k * step));
  return e;
}
Bytes lows(const Entries& e) {
  Bytes b;
  for (uint16_t v : e) b.push_back(uint8_t(v & 0xFF));
  return b;
}

struct MapCase {
  const char* name;
  Entries entries;
  size_t width;
  Bytes stream;  // worked out by hand from the format
};

const std::vector<MapCase>& mapCases() {
  static const std::vector<MapCase> cases = {
      {"copy_run_of_2", {0x0005, 0x0005}, 2, {0x02, 0x01, 0x05, 0x00}},
      {"copy_run_of_65", repeat(0x0007, 65), 65, {0x41, 0xFD, 0x07, 0x00}},
      {"copy_run_across_rows", repeat(0x0005, 4), 2, {0x02, 0x09, 0x05, 0x00}},
      {"successive_run_of_2", {0x0010, 0x0011}, 2, {0x02, 0x03, 0x10, 0x00}},
      {"successive_run_of_65", counting(0x0000, 65, 1), 65, {0x41, 0xFF, 0x00, 0x00}},
      // The carry out of 0xFF makes HH 01: no setter before 0105.
      {"successive_run_across_ff_into_the_next_high_byte",
       {0x00FE, 0x00FF, 0x0100, 0x0101, 0x0105}, 5, {0x05, 0x0B, 0xFE, 0x04, 0x05, 0x00}},
      // From high byte 01 into 02; a permanent setter rather than a one-run
      // one of the same size at the end.
      {"successive_run_from_high_byte_1_into_2", {0x01FF, 0x0200, 0x0201}, 3,
       {0x03, 0x0A, 0x07, 0xFF, 0x00}},
      {"literal_run_of_1", {0x0042}, 1, {0x01, 0x04, 0x42, 0x00}},
      {"literal_run_of_63", counting(0x0000, 63, 2), 63,
       cat({{0x3F, 0xFC}, lows(counting(0x0000, 63, 2)), {0x00}})},
      // 1 + 63 (longest last run first among equal sizes).
      {"literal_run_of_64", counting(0x0000, 64, 2), 64,
       cat({{0x40, 0x04, 0x00, 0xFC}, lows(counting(0x0002, 63, 2)), {0x00}})},
      // A one-run setter before a successive run that crosses 0x01FF: the old
      // HH 00 comes back, not the carried 02.
      {"one_run_setter_before_a_carrying_successive_run",
       {0x0001, 0x01FE, 0x01FF, 0x0200, 0x0005}, 5,
       {0x05, 0x04, 0x01, 0x0E, 0x07, 0xFE, 0x04, 0x05, 0x00}},
      {"one_run_setter_before_a_copy_run", {0x0001, 0x0803, 0x0803, 0x0803, 0x0005}, 5,
       {0x05, 0x04, 0x01, 0x46, 0x05, 0x03, 0x04, 0x05, 0x00}},
      {"rows_with_their_own_high_bytes", {0x0001, 0x0002, 0x0101, 0x0102}, 2,
       {0x02, 0x03, 0x01, 0x0A, 0x03, 0x01, 0x00}},
      // 256 entries: the width byte is 0; 61 + 65 + 65 + 65 copies (the
      // longest last runs among equal sizes).
      {"width_256", repeat(0x0000, 256), 256,
       {0x00, 0xED, 0x00, 0xFD, 0x00, 0xFD, 0x00, 0xFD, 0x00, 0x00}},
      {"no_entries", {}, 4, {0x04, 0x00}},
  };
  return cases;
}

TEST(StmCompress, EachRunKind) {
  for (const MapCase& c : mapCases()) {
    SCOPED_TRACE(c.name);
    const Bytes out = stmCompress(c.entries, c.width);
    EXPECT_EQ(hex(out), hex(c.stream));
    expectRoundTrip(c.entries, c.width, out);
    if (c.entries.size() <= 70) {
      EXPECT_EQ(out.size(), testfmt::shortestStm(c.entries));
    }
  }
}

// 66 equal entries need two runs: 4 bytes of commands, however split.
TEST(StmCompress, CopyRunOf66TakesTwoRuns) {
  const Entries e = repeat(0x0007, 66);
  const Bytes out = stmCompress(e, 66);
  expectRoundTrip(e, 66, out);
  EXPECT_EQ(out.size(), 1u + 4u + 1u);
}

// High byte bits: tile bit 8 (01), H flip (02), V flip (04), sprite palette
// (08), priority (10) and all of them (1F).
TEST(StmCompress, HighByteChangesForOneRunAndForGood) {
  for (uint16_t high : {0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}) {
    SCOPED_TRACE(high);
    const uint8_t oneRun = uint8_t(high << 3 | 0x06), permanent = uint8_t(high << 3 | 0x02);
    // One cell with other bits between two plain ones: a one-run setter.
    const Entries once = {0x0001, uint16_t(high << 8 | 0x03), 0x0005};
    EXPECT_EQ(hex(stmCompress(once, 3)), hex({0x03, 0x04, 0x01, oneRun, 0x04, 0x03, 0x04, 0x05, 0x00}));
    // The rest of the map with them: a permanent setter.
    const Entries forGood = {0x0001, uint16_t(high << 8 | 0x03), uint16_t(high << 8 | 0x07)};
    EXPECT_EQ(hex(stmCompress(forGood, 3)), hex({0x03, 0x04, 0x01, permanent, 0x08, 0x03, 0x07, 0x00}));
    // Back and forth: 16 bytes, with three setters however placed (for good
    // once then one-run ones back to 00, or one-run ones to `high` only).
    const Entries mostly = {uint16_t(high << 8 | 0x01), uint16_t(high << 8 | 0x01), 0x0009,
                            uint16_t(high << 8 | 0x21), uint16_t(high << 8 | 0x23), 0x000B,
                            uint16_t(high << 8 | 0x40), uint16_t(high << 8 | 0x40)};
    EXPECT_EQ(stmCompress(mostly, 8).size(), 16u);
    for (const Entries& e : {once, forGood, mostly}) {
      expectRoundTrip(e, e.size(), stmCompress(e, e.size()));
      EXPECT_EQ(stmCompress(e, e.size()).size(), testfmt::shortestStm(e));
    }
  }
}

TEST(StmCompress, ThrowsOnBadArguments) {
  EXPECT_THROW(stmCompress({0x0001}, 0), std::invalid_argument);
  EXPECT_THROW(stmCompress(Entries(257), 257), std::invalid_argument);
  EXPECT_THROW(stmCompress(Entries(5), 2), std::invalid_argument);
  EXPECT_THROW(stmCompress({0x2000}, 1), std::invalid_argument);
  EXPECT_THROW(stmCompress({0x8001}, 1), std::invalid_argument);
}

// Greedy: literal 01, copy of 05, literal 09. Shortest: one literal run.
TEST(StmCompress, BeatsTheGreedyParseWhereABetterOneExists) {
  const Entries e = {0x0001, 0x0005, 0x0005, 0x0009};
  EXPECT_EQ(hex(testfmt::greedyStm(e, 4)), hex({0x04, 0x04, 0x01, 0x01, 0x05, 0x04, 0x09, 0x00}));
  EXPECT_EQ(hex(stmCompress(e, 4)), hex({0x04, 0x10, 0x01, 0x05, 0x05, 0x09, 0x00}));
}

// Maps built from runs of every kind, high bytes from every bit, and noise.
Entries randomMap(std::mt19937& rng, size_t n, unsigned highs) {
  std::uniform_int_distribution<int> pick(0, 9), low(0, 255), len(1, 70);
  const uint16_t highValues[] = {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x06, 0x1F};
  Entries e;
  while (e.size() < n) {
    const uint16_t h = highValues[pick(rng) % highs];
    const uint16_t w = uint16_t(h << 8 | low(rng));
    const int how = pick(rng);
    size_t count = size_t(how < 6 ? 1 : len(rng));
    if (how < 6) e.push_back(w);
    if (how == 6 || how == 7)
      for (size_t k = 0; k < count; ++k) e.push_back(w);
    if (how >= 8)
      for (size_t k = 0; k < count && (w + k) <= 0x1FFF; ++k) e.push_back(uint16_t(w + k));
  }
  e.resize(n);
  return e;
}

TEST(StmCompress, RandomMapsRoundTripAndNeverExceedTheGreedyParse) {
  std::mt19937 rng(14);
  for (int round = 0; round < 200; ++round) {
    const size_t width = 1 + rng() % 256;
    const Entries e = randomMap(rng, width * (1 + rng() % 8), 1 + round % 8);
    const Bytes out = stmCompress(e, width);
    expectRoundTrip(e, width, out);
    EXPECT_LE(out.size(), testfmt::greedyStm(e, width).size()) << "round " << round;
  }
}

TEST(StmCompress, FewestBytesAgainstAnExhaustiveSearch) {
  std::mt19937 rng(1414);
  for (int round = 0; round < 150; ++round) {
    const Entries e = randomMap(rng, 1 + rng() % 24, 2 + round % 7);
    const Bytes out = stmCompress(e, e.size());
    expectRoundTrip(e, e.size(), out);
    EXPECT_EQ(out.size(), testfmt::shortestStm(e)) << "round " << round << ": " << hex(out);
  }
}

// Longer maps, so that runs of up to 65 and literal runs of up to 63 meet
// high-byte changes and each other.
TEST(StmCompress, FewestBytesOnLongerMapsAgainstAnExhaustiveSearch) {
  std::mt19937 rng(141414);
  for (int round = 0; round < 4; ++round) {
    const Entries e = randomMap(rng, 60 + rng() % 40, 1 + round % 4);
    const Bytes out = stmCompress(e, e.size());
    expectRoundTrip(e, e.size(), out);
    EXPECT_EQ(out.size(), testfmt::shortestStm(e)) << "round " << round << ": " << hex(out);
  }
}

// A 256 x 192 screen of 300 tiles with flips, clustered as drawn screens are:
// the shortest parse is shorter than the greedy one.
TEST(StmCompress, ScreenOfFlippedTilesShorterThanTheGreedyParse) {
  std::mt19937 rng(300);
  Entries e;
  while (e.size() < 32 * 24) {
    const uint16_t tile = uint16_t(rng() % 300), flips = uint16_t((rng() % 4) << 9);
    const size_t count = 1 + rng() % 4;
    for (size_t k = 0; k < count; ++k) e.push_back(uint16_t((tile + (rng() % 3 == 0 ? k : 0)) | flips));
  }
  e.resize(32 * 24);
  const Bytes out = stmCompress(e, 32);
  expectRoundTrip(e, 32, out);
  EXPECT_LT(out.size(), testfmt::greedyStm(e, 32).size());
}

}  // namespace
