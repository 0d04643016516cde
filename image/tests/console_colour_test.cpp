// Console colours: rounding at every boundary, the change it makes, palette
// files both ways, names.
#include <gtest/gtest.h>

#include "console_colour.hpp"

namespace {

using smsimage::Console;

struct Rounding {
  Console console;
  // Wider than the 8 bits it stands for, so that PrintTo writes a number and not a character.
  unsigned value;
  unsigned level;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Rounding.
void PrintTo(const Rounding& r, std::ostream* out) {
  *out << smsimage::consoleName(r.console) << " " << r.value;
}

class NearestLevel : public testing::TestWithParam<Rounding> {};

TEST_P(NearestLevel, EachSideOfEveryBoundary) {
  EXPECT_EQ(smsimage::nearestLevel(GetParam().console, uint8_t(GetParam().value)), GetParam().level);
}

std::vector<Rounding> boundaries() {
  // The four levels are 0, 85, 170 and 255, with midpoints at 42.5, 127.5 and 212.5: 42 goes down
  // to 0 and 43 up to 1.
  std::vector<Rounding> cases = {
      {Console::masterSystem, 0, 0},   {Console::masterSystem, 42, 0},
      {Console::masterSystem, 43, 1},  {Console::masterSystem, 85, 1},
      {Console::masterSystem, 127, 1}, {Console::masterSystem, 128, 2},
      {Console::masterSystem, 170, 2}, {Console::masterSystem, 212, 2},
      {Console::masterSystem, 213, 3}, {Console::masterSystem, 255, 3},
  };
  // Game Gear: level k from 17k - 8 to 17k + 8.
  for (unsigned level = 0; level < 16; ++level) {
    // Level 0 has no lower side: 17 * 0 - 8 would wrap round in unsigned arithmetic.
    if (level > 0) cases.push_back({Console::gameGear, 17 * level - 8, level});
    cases.push_back({Console::gameGear, 17 * level, level});
    // Level 15 has no upper side: 255 + 8 = 263 would become 7 in the cast to uint8_t, which is
    // level 0.
    if (level < 15) cases.push_back({Console::gameGear, 17 * level + 8, level});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, NearestLevel, testing::ValuesIn(boundaries()));

// Strictly nearer than every other level: no 8-bit value is a tie.
TEST(NearestLevel, StrictlyNearest) {
  for (const Console console : {Console::masterSystem, Console::gameGear}) {
    for (unsigned v = 0; v < 256; ++v) {
      const unsigned level = smsimage::nearestLevel(console, uint8_t(v));
      // v is cast to int so that the difference can be negative before abs; left unsigned, it
      // would turn the subtraction unsigned.
      const int here = std::abs(smsimage::levelValue(console, level) - int(v));
      for (unsigned other = 0; other < (1u << smsimage::channelBits(console)); ++other) {
        if (other == level) continue;
        EXPECT_LT(here, std::abs(smsimage::levelValue(console, other) - int(v))) << v;
      }
    }
  }
}

TEST(ConsoleColour, ChannelsInTheirBits) {
  // Red takes the lowest bits, then green, then blue. The levels are 3, 2 and 1, so 3 + (2 << 2) +
  // (1 << 4) = 0x1B.
  EXPECT_EQ(smsimage::consoleColour(Console::masterSystem, 255, 128, 64), 0x1B);
  EXPECT_EQ(smsimage::consoleColour(Console::masterSystem, 255, 255, 255), 0x3F);
  EXPECT_EQ(smsimage::consoleColour(Console::masterSystem, 43, 0, 213), 0x31);
  // Four bits to a channel, red lowest: levels 15, 8 and 1 give 0x18F. The way back multiplies
  // each level by 17.
  EXPECT_EQ(smsimage::consoleColour(Console::gameGear, 255, 136, 17), 0x18F);
  EXPECT_EQ(smsimage::consoleColour(Console::gameGear, 9, 0, 247), 0xF01);
  const smsimage::Rgba c = smsimage::rgbaOf(Console::gameGear, 0x18F);
  EXPECT_EQ((std::vector<int>{c.r, c.g, c.b}), (std::vector<int>{255, 136, 17}));
}

TEST(ConsoleColour, ExactAndTheLargestChange) {
  EXPECT_TRUE(smsimage::isConsoleColour(Console::masterSystem, 0, 85, 255));
  EXPECT_FALSE(smsimage::isConsoleColour(Console::masterSystem, 0, 86, 255));
  EXPECT_TRUE(smsimage::isConsoleColour(Console::gameGear, 17, 34, 238));
  // The result is the largest change of one channel, not the sum: 42 falls to 0 and 128 rises to
  // 170, both by 42, while 85 stays.
  EXPECT_EQ(smsimage::roundingChange(Console::masterSystem, 42, 85, 128), 42u);
  EXPECT_EQ(smsimage::roundingChange(Console::masterSystem, 90, 80, 0), 5u);
  EXPECT_EQ(smsimage::roundingChange(Console::gameGear, 8, 9, 0), 8u);
}

TEST(PaletteFile, BytesAndBack) {
  const std::vector<uint16_t> sms = {0x00, 0x3F, 0x15, 0x2A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  const std::vector<uint8_t> bytes = smsimage::paletteFileBytes(Console::masterSystem, sms);
  EXPECT_EQ(bytes.size(), 16u);
  std::vector<uint16_t> back;
  EXPECT_TRUE(smsimage::readPaletteFile(Console::masterSystem, bytes, back));
  EXPECT_EQ(back, sms);
  std::vector<uint16_t> gg(32, 0x0FFF);
  gg[1] = 0x0123;
  const std::vector<uint8_t> words = smsimage::paletteFileBytes(Console::gameGear, gg);
  // An assertion that ends the test, because the next lines index into words.
  ASSERT_EQ(words.size(), 64u);
  // Entry 1 takes bytes 2 and 3, low byte first: 0x0123 is stored as 23 01.
  EXPECT_EQ(words[2], 0x23);
  EXPECT_EQ(words[3], 0x01);
  // back still holds the 16 entries read before, so the comparison also shows that they are
  // replaced and not added to.
  EXPECT_TRUE(smsimage::readPaletteFile(Console::gameGear, words, back));
  EXPECT_EQ(back, gg);
  // Lengths and values that are not the console's.
  EXPECT_FALSE(smsimage::readPaletteFile(Console::masterSystem, std::vector<uint8_t>(17), back));
  std::vector<uint8_t> high(16, 0);
  // 0x40 is the first value above 0x3F, the largest colour of three 2-bit channels.
  high[3] = 0x40;
  EXPECT_FALSE(smsimage::readPaletteFile(Console::masterSystem, high, back));
  std::vector<uint8_t> wordHigh(32, 0);
  // Byte 31 is the high half of the last word, which becomes 0x1000, one above the largest colour
  // 0x0FFF.
  wordHigh[31] = 0x10;
  EXPECT_FALSE(smsimage::readPaletteFile(Console::gameGear, wordHigh, back));
  EXPECT_FALSE(smsimage::readPaletteFile(Console::gameGear, std::vector<uint8_t>(16), back));
}

TEST(ColourName, AsTheWebWritesIt) {
  EXPECT_EQ(smsimage::colourName(0x55, 0xAA, 0xFF), "#55AAFF");
  // 0x1B holds the levels 3, 2 and 1, which stand for 255, 170 and 85: FF, AA and 55.
  EXPECT_EQ(smsimage::colourName(Console::masterSystem, 0x1B), "#FFAA55");
  EXPECT_EQ(smsimage::colourName(Console::gameGear, 0x18F), "#FF8811");
}

}  // namespace
