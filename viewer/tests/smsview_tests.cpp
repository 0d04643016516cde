// smsview as a ROM builder: the ROM it saves, and the inputs it refuses.
#include <gtest/gtest.h>

#include "runner.hpp"

namespace {

constexpr size_t romSize = 32768;
constexpr size_t headerAt = 0x7FF0;

struct Inputs {
  std::string patterns, palette, names;
};

std::string pattern(size_t bytes) {
  std::string s(bytes, '\0');
  for (size_t i = 0; i < bytes; ++i) s[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  return s;
}

Inputs writeInputs(const runner::TempDir& dir, const std::string& patterns,
                   const std::string& palette, const std::string& names) {
  Inputs in{dir.file("in.ptn"), dir.file("in.pal"), dir.file("in.names")};
  runner::writeFile(in.patterns, patterns);
  runner::writeFile(in.palette, palette);
  runner::writeFile(in.names, names);
  return in;
}

runner::Result buildRom(const Inputs& in, const std::string& rom) {
  return runner::run(SMSVIEW_BIN, {"--rom", rom, in.patterns, in.palette, in.names});
}

unsigned byteAt(const std::string& s, size_t i) {
  return static_cast<unsigned char>(s[i]);
}

TEST(SmsviewRom, HeaderHoldsSegaMarkAndChecksum) {
  runner::TempDir dir;
  std::string patterns = pattern(96), palette = pattern(32), names = pattern(64);
  Inputs in = writeInputs(dir, patterns, palette, names);
  runner::Result r = buildRom(in, dir.file("v.sms"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::string rom = runner::readFile(dir.file("v.sms"));
  ASSERT_EQ(rom.size(), romSize);
  EXPECT_EQ(rom.substr(headerAt, 8), "TMR SEGA");
  unsigned sum = 0;
  for (size_t i = 0; i < headerAt; ++i) sum += byteAt(rom, i);
  EXPECT_EQ(byteAt(rom, 0x7FFA) | byteAt(rom, 0x7FFB) << 8, sum & 0xFFFF);
  EXPECT_EQ(byteAt(rom, 0x7FFF), 0x4Cu);  // export Master System, 32 KiB
  // The three files follow each other in the ROM as they are.
  EXPECT_NE(rom.find(patterns + palette + names), std::string::npos);
}

TEST(SmsviewRom, OnlyFirst32ColoursAndFirst192TilesAreLoaded) {
  runner::TempDir dir;
  std::string patterns = pattern(256 * 32), palette(256, '\x15'), names = pattern(64);
  palette.replace(0, 32, pattern(32));
  Inputs in = writeInputs(dir, patterns, palette, names);
  runner::Result r = buildRom(in, dir.file("v.sms"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("warning: " + in.patterns + ": only the first 192 tiles"), std::string::npos)
      << r.err;
  std::string rom = runner::readFile(dir.file("v.sms"));
  EXPECT_NE(rom.find(patterns.substr(0, 192 * 32) + palette.substr(0, 32) + names),
            std::string::npos);
}

struct Refusal {
  const char* name;
  size_t nameBytes;
  const char* message;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class SmsviewRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(SmsviewRefuses, NameTableItCannotPlace) {
  runner::TempDir dir;
  Inputs in = writeInputs(dir, pattern(32), pattern(16), pattern(GetParam().nameBytes));
  std::string rom = dir.file("v.sms");
  runner::writeFile(rom, "keep");
  runner::Result r = buildRom(in, rom);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "smsview: " + in.names + ": " + GetParam().message + "\n");
  EXPECT_EQ(runner::readFile(rom), "keep");
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, SmsviewRefuses,
    testing::Values(Refusal{"OddLength", 65, "odd length; name-table entries are 2 bytes each"},
                    Refusal{"MoreThan28Rows", 2 * 32 * 28 + 2,
                            "more than 32 x 28 name-table entries"}),
    [](const testing::TestParamInfo<Refusal>& info) { return info.param.name; });

TEST(SmsviewRom, MissingInputNamed) {
  runner::TempDir dir;
  Inputs in = writeInputs(dir, pattern(32), pattern(16), pattern(64));
  runner::Result r = runner::run(SMSVIEW_BIN, {"--rom", dir.file("v.sms"),
                                               in.patterns, dir.file("none.pal"), in.names});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "smsview: cannot read palette file: " + dir.file("none.pal") + "\n");
  EXPECT_FALSE(runner::exists(dir.file("v.sms")));
}

TEST(SmsviewCommand, HelpAndVersionOnStandardOutput) {
  runner::Result help = runner::run(SMSVIEW_BIN, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: smsview ", 0), 0u) << help.out;
  runner::Result version = runner::run(SMSVIEW_BIN, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("smsview ") + SMS_VERSION + "\n");
  runner::Result wrong = runner::run(SMSVIEW_BIN, {"one", "two"});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.out, "");
}

}  // namespace
