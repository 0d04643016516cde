// aplibCompress (RAM loader) and aplibCompressTiles (to-VRAM loader) against
// the test's own decoder with its model of each loader, a greedy encoder and
// an exhaustive search, and the format's worked example.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "aplib.hpp"
#include "aplib_decoder.hpp"
#include "lz_greedy.hpp"
#include "lz_shortest.hpp"

namespace {

using Bytes = std::vector<uint8_t>;
using smsdecode::AplibLoader;
using smsdecode::decodeAplib;
using smsdecode::LoadError;

const AplibLoader kLoaders[] = {AplibLoader::Ram, AplibLoader::VramCarryClear, AplibLoader::VramCarrySet};

std::string hex(const Bytes& b) {
  std::string s;
  char buf[4];
  for (uint8_t v : b) snprintf(buf, sizeof buf, "%02x ", v), s += buf;
  return s;
}

const char* name(AplibLoader l) {
  return l == AplibLoader::Ram ? "RAM" : l == AplibLoader::VramCarryClear ? "VRAM, carry clear" : "VRAM, carry set";
}

// What the loader writes for the stream, or the decoder's refusal.
std::string load(const Bytes& stream, AplibLoader loader) {
  try {
    const Bytes out = decodeAplib(stream, loader);
    return hex(out);
  } catch (const LoadError& e) {
    return std::string("refused ") + e.what();
  }
}

// The RAM stream loads right through the RAM loader; the tiles' stream
// through all three unless it is the RAM one with loadThroughRam.
void expectLoads(const Bytes& data) {
  const Bytes ram = aplibCompress(data);
  EXPECT_EQ(load(ram, AplibLoader::Ram), hex(data));
  const AplibTiles tiles = aplibCompressTiles(data);
  if (tiles.loadThroughRam) {
    EXPECT_EQ(tiles.stream, ram);
    return;
  }
  for (AplibLoader l : kLoaders) EXPECT_EQ(load(tiles.stream, l), hex(data)) << name(l);
}

void expectNoWorseThanGreedy(const Bytes& data);

const Bytes kExample = {0x41, 0x42, 0x41, 0x42, 0x41, 0x42, 0x00, 0x43, 0x00, 0x44, 0x00, 0x44, 0x43, 0x00};
const Bytes kExampleStream = {0x41, 0x51, 0x42, 0x02, 0xc1, 0x43, 0xc9, 0x44, 0x06, 0x0a, 0xc0, 0x00};

// The decoder first: each loader's model reads the worked example and
// hand-made streams as the format says.
TEST(AplibDecoder, EveryLoaderReadsTheWorkedExample) {
  for (AplibLoader l : kLoaders) EXPECT_EQ(load(kExampleStream, l), hex(kExample)) << name(l);
}

// Streams whose first copy is a 110 or 111 copy, or with no copy before the
// end: the to-VRAM loader with the caller's carry set reads them otherwise.
TEST(AplibDecoder, TheCallersCarryChangesWhatTheVramLoaderReadsBeforeTheFirstCopy) {
  struct Case {
    const char* name;
    Bytes stream;
    std::string clear, set;  // what the loader writes with the carry clear, set
  };
  const std::vector<Case> cases = {
      // x, the end: set, the end code is a copy from 128 back.
      {"no_copy", {0x78, 0xc0, 0x00}, "78 ", "refused at byte 2: the end code before any copy"},
      // a, literal b, 111 o=1: set, the byte 2 back.
      {"first_copy_111", {0x61, 0x71, 0x62, 0xc0, 0x00}, "61 62 62 ", "61 62 61 "},
      // x, literal y, 110 from 2 back (2 bytes): set, from 130 back.
      {"first_copy_110", {0x78, 0x6c, 0x79, 0x04, 0x00}, "78 79 78 79 ", "refused at byte 3: a copy from before"},
      // x, 10 copy of 4 from 1 back, 111 o=1: the 10 copy clears the carry.
      {"111_after_a_10_copy", {0x78, 0xa3, 0x01, 0x8e, 0x00}, "78 78 78 78 78 78 ", "78 78 78 78 78 78 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(load(c.stream, AplibLoader::Ram), c.clear);
    EXPECT_EQ(load(c.stream, AplibLoader::VramCarryClear), c.clear);
    EXPECT_EQ(load(c.stream, AplibLoader::VramCarrySet).substr(0, c.set.size()), c.set);
  }
}

TEST(AplibDecoder, RefusesStreamsTheLoadersWouldMisread) {
  Bytes cut(kExampleStream.begin(), kExampleStream.end() - 1), longer = kExampleStream;
  longer.push_back(0x00);
  // 257 bytes of one value: the first, then one copy of 256 from 1 back.
  const Bytes run = testfmt::greedyAplib(Bytes(257, 0x33), false).stream;
  struct Case {
    const char* name;
    Bytes stream;
    AplibLoader loader;
    size_t at;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"empty", {}, AplibLoader::Ram, 0, "first byte"},
      {"cut_short", cut, AplibLoader::Ram, 11, "cut short"},
      {"bytes_after_the_end", longer, AplibLoader::Ram, 12, "after the end"},
      // x, literal y, 10 with gamma 2 right after a literal: R0, never set.
      {"r0_before_any_copy", {0x78, 0x40, 0x79}, AplibLoader::Ram, 1, "R0 form before any copy"},
      {"r0_before_any_copy_vram", {0x78, 0x40, 0x79}, AplibLoader::VramCarryClear, 1, "R0 form"},
      // x, 10 with gamma 3 (high 0), byte 00: offset 0.
      {"offset_0", {0x78, 0xa0, 0x00}, AplibLoader::Ram, 2, "offset 0"},
      {"from_before_the_first_byte", {0x78, 0xa0, 0x05}, AplibLoader::Ram, 2, "before the first byte"},
      // A gamma number of 17 bits.
      {"number_past_16_bits", {0x78, 0xbf, 0xff, 0xff, 0xff, 0xff}, AplibLoader::Ram, 5, "past 16 bits"},
      {"copy_of_256_to_vram", run, AplibLoader::VramCarryClear, 2, "256 or more"},
      {"copy_of_256_to_vram_carry_set", run, AplibLoader::VramCarrySet, 2, "256 or more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      decodeAplib(c.stream, c.loader);
      ADD_FAILURE() << "decoded";
    } catch (const LoadError& e) {
      EXPECT_EQ(e.at, c.at) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(decodeAplib(run, AplibLoader::Ram), Bytes(257, 0x33));
  EXPECT_THROW(decodeAplib(kExampleStream, AplibLoader::Ram, 13), LoadError);  // past the output limit
}

TEST(AplibCompress, WorkedExampleOfTheFormatByteForByteForBothLoaders) {
  EXPECT_EQ(hex(aplibCompress(kExample)), hex(kExampleStream));
  const AplibTiles tiles = aplibCompressTiles(kExample);
  EXPECT_EQ(hex(tiles.stream), hex(kExampleStream));
  EXPECT_FALSE(tiles.loadThroughRam);
  EXPECT_EQ(testfmt::shortestAplib(kExample), kExampleStream.size());
}

// No data: no stream. One byte: the byte and the end, which the to-VRAM
// loader with its carry set misreads: through RAM.
TEST(AplibCompress, NoDataIsNoStreamAndOneByteLoadsOnlyThroughRam) {
  EXPECT_TRUE(aplibCompress({}).empty());
  EXPECT_TRUE(aplibCompressTiles({}).stream.empty());
  EXPECT_FALSE(aplibCompressTiles({}).loadThroughRam);
  EXPECT_EQ(hex(aplibCompress({0x5a})), hex({0x5a, 0xc0, 0x00}));
  const AplibTiles one = aplibCompressTiles({0x5a});
  EXPECT_TRUE(one.loadThroughRam);
  EXPECT_EQ(hex(one.stream), hex({0x5a, 0xc0, 0x00}));
}

// Bytes with no equal byte within 15 before and no pair seen twice: no copy
// at all.
Bytes noise(size_t n) {
  Bytes b(n);
  for (size_t k = 0; k < n; ++k) b[k] = uint8_t(k * 17);
  return b;
}

// Tiles of noise hold no copy that could come first for the to-VRAM loader;
// where one exists, the tiles' stream starts with it (a 10 copy, a 111 whose
// byte and the one before are equal, or a 110 whose bytes equal those 128
// further back too) and every loader reads it alike.
TEST(AplibCompress, FirstCopyForTheVramLoaderWhateverTheCallersCarry) {
  // Noise, then two bytes found 3 back and 131 back.
  Bytes safe110 = noise(140);
  safe110[140 - 3 - 128] = safe110[140 - 3];
  safe110[140 - 2 - 128] = safe110[140 - 2];
  safe110.insert(safe110.end(), {safe110[140 - 3], safe110[140 - 2]});
  struct Case {
    const char* name;
    Bytes data;
    bool throughRam;
  };
  const std::vector<Case> cases = {
      {"noise", noise(200), true},
      {"a_b_b", {0x61, 0x62, 0x62}, true},
      {"three_equal_bytes", {0x05, 0x05, 0x05}, false},
      {"a_10_copy", {1, 2, 3, 4, 1, 2, 3, 4}, false},
      {"a_110_copy_that_128_further_back_agrees", safe110, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AplibTiles tiles = aplibCompressTiles(c.data);
    EXPECT_EQ(tiles.loadThroughRam, c.throughRam);
    expectLoads(c.data);
  }
  // a b b: the RAM stream's first copy is 111 from 1 back, which the to-VRAM
  // loader with the carry set takes from 2 back.
  EXPECT_EQ(load(aplibCompress({0x61, 0x62, 0x62}), AplibLoader::VramCarrySet), "61 62 61 ");
}

// Runs of one byte: copies of at most 255 bytes to VRAM (more loses the
// loader's place in the bit stream), one copy to RAM.
TEST(AplibCompress, CopiesToVramStopAt255Bytes) {
  for (size_t length : {254u, 255u, 256u, 257u, 510u, 511u, 512u, 1000u}) {
    SCOPED_TRACE(length);
    const Bytes data(length + 1, 0xC3);
    expectLoads(data);
    const AplibTiles tiles = aplibCompressTiles(data);
    EXPECT_FALSE(tiles.loadThroughRam);
    const Bytes ram = aplibCompress(data);
    EXPECT_LE(ram.size(), tiles.stream.size());
    EXPECT_LE(ram.size(), 7u);  // the first byte, one copy from 1 back, the end
    if (length >= 256) {
      EXPECT_NE(load(ram, AplibLoader::VramCarryClear).find("256 or more"), std::string::npos);
    }
  }
}

// A run taken whole right after a copy from the same offset and one literal
// is a copy from R0 (found by fuzzing: it was written with its offset, one
// byte longer than the greedy encoder's stream): 22 bytes a6, 257 bytes c3.
TEST(AplibCompress, ALongRunTakenWholeIsACopyFromR0WhereR0Agrees) {
  Bytes data(22, 0xa6);
  data.resize(22 + 257, 0xc3);
  expectLoads(data);
  EXPECT_EQ(aplibCompress(data).size(), 9u);  // the first byte, 21 from 1 back, a literal, 256 from R0, the end
  expectNoWorseThanGreedy(data);
}

// A copy of 8 bytes from exactly `offset` back, across a run of zeros (which
// compresses to little, so the copy shows in the size): 110 and the +2
// length adjustment below 128, +1 from 1280, the RAM loader's +1 more from
// 32000 (the to-VRAM loader has none there, so its stream uses no such
// offset), and no offset beyond 65535.
TEST(AplibCompress, OffsetLimits) {
  struct Case {
    size_t offset;
    bool ram, vram;  // a copy from that far back pays, to RAM and to VRAM
  };
  const Bytes tail = {0x11, 0x29, 0x37, 0x4c, 0x53, 0x6e, 0x75, 0x8a};
  for (const Case c : {Case{8, true, true}, {9, true, true}, {127, true, true}, {128, true, true},
                       {1279, true, true}, {1280, true, true}, {31999, true, true}, {32000, true, false},
                       {65535, true, false}, {65536, false, false}}) {
    SCOPED_TRACE(c.offset);
    Bytes data = tail, other = tail;
    data.resize(c.offset, 0x00);
    data.insert(data.end(), tail.begin(), tail.end());
    other.resize(c.offset, 0x00);
    other.insert(other.end(), {0x12, 0x2a, 0x38, 0x4d, 0x54, 0x6f, 0x76, 0x8b});  // no copy to make
    expectLoads(data);
    EXPECT_EQ(aplibCompress(data).size() < aplibCompress(other).size(), c.ram);
    EXPECT_EQ(aplibCompressTiles(data).stream.size() < aplibCompressTiles(other).stream.size(), c.vram);
  }
}

// Small data: the RAM stream is exactly as short as an exhaustive search
// over every state of the loader (R0 included) makes it, and both streams
// are never longer than the greedy encoder's.
TEST(AplibCompress, EqualsTheExhaustiveSearchOnSmallData) {
  std::mt19937 rng(12);
  for (int t = 0; t < 150; ++t) {
    const size_t n = 1 + rng() % 90;
    const unsigned values = 1 + rng() % 4;
    Bytes data(n);
    for (size_t k = 0; k < n; ++k) data[k] = k > 20 && rng() % 3 == 0 ? data[k - 1 - rng() % 20] : uint8_t(rng() % values);
    SCOPED_TRACE(hex(data));
    expectLoads(data);
    ASSERT_EQ(aplibCompress(data).size(), testfmt::shortestAplib(data));
  }
}

// The greedy encoder's stream loads right too and is never shorter: for
// RAM, and for VRAM (where the greedy encoder finds a stream the to-VRAM
// loader reads right, so does the encoder).
void expectNoWorseThanGreedy(const Bytes& data) {
  const testfmt::GreedyAplib greedyRam = testfmt::greedyAplib(data, false), greedyVram = testfmt::greedyAplib(data, true);
  EXPECT_EQ(load(greedyRam.stream, AplibLoader::Ram), hex(data));
  EXPECT_LE(aplibCompress(data).size(), greedyRam.stream.size());
  const AplibTiles tiles = aplibCompressTiles(data);
  if (!greedyVram.throughRam) {
    for (AplibLoader l : kLoaders) EXPECT_EQ(load(greedyVram.stream, l), hex(data)) << name(l);
    EXPECT_FALSE(tiles.loadThroughRam);
    EXPECT_LE(tiles.stream.size(), greedyVram.stream.size());
  }
}

// Long stretches (over 256 bytes, which the encoder takes whole) copied from
// earlier at random offsets or repeating a short pattern, overlapping one
// another: where a copy taken whole meets one that starts inside it and
// reaches farther (found by fuzzing), or other copies that start inside it.
TEST(AplibCompress, LongCopiesOverlappingOneAnotherNeverLoseToTheGreedyEncoder) {
  std::mt19937 rng(17);
  for (int t = 0; t < 20; ++t) {
    Bytes data(40 + rng() % 60);
    for (uint8_t& v : data) v = uint8_t(rng());
    while (data.size() < 2000) {
      const size_t length = 20 + rng() % 700;
      const size_t offset = rng() % 2 ? 1 + rng() % 4 : 1 + rng() % data.size();
      for (size_t k = 0; k < length; ++k) data.push_back(data[data.size() - offset]);
      for (size_t k = rng() % 3; k > 0; --k) data.push_back(uint8_t(rng()));
    }
    SCOPED_TRACE(t);
    expectLoads(data);
    expectNoWorseThanGreedy(data);
  }
}

TEST(AplibCompress, RandomDataRoundTripsAndNeverLosesToTheGreedyEncoder) {
  std::mt19937 rng(3);
  for (int t = 0; t < 60; ++t) {
    const size_t n = 1 + rng() % 1500;
    Bytes data(n);
    const int kind = t % 5;
    for (size_t k = 0; k < n; ++k) {
      if (kind == 0) data[k] = uint8_t(rng());
      if (kind == 1) data[k] = (k / (1 + t)) % 3 ? 0 : uint8_t(rng() % 4);
      if (kind == 2) data[k] = k >= 32 && rng() % 4 ? data[k - 32] : uint8_t(rng() % 16);  // tiles' rows
      if (kind == 3) data[k] = k > 300 && rng() % 8 ? data[k - 1 - rng() % 300] : uint8_t(rng());
      if (kind == 4) data[k] = k >= 129 && rng() % 3 ? data[k - 128 - rng() % 2] : uint8_t(rng() % 3);
    }
    SCOPED_TRACE(t);
    expectLoads(data);
    expectNoWorseThanGreedy(data);
  }
}

}  // namespace
