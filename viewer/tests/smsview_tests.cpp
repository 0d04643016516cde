// smsview as a ROM builder: the ROM it saves, the tiles it has room for, and
// the inputs and options it refuses. Refusals come before any tool is
// looked for; ROM building needs pasmo.
#include <gtest/gtest.h>

#include "runner.hpp"
#include "tools.hpp"

namespace {

constexpr size_t romSize = 32768;
constexpr size_t headerAt = 0x7FF0;
constexpr size_t tileBytes = 32;

struct Inputs {
  std::string patterns, palette, names;
};

std::string pattern(size_t bytes) {
  std::string s(bytes, '\0');
  for (size_t i = 0; i < bytes; ++i) s[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  return s;
}

// Name-table entries (low byte first) selecting these tile numbers.
std::string entries(std::initializer_list<unsigned> tiles) {
  std::string s;
  for (unsigned t : tiles) {
    s.push_back(static_cast<char>(t & 0xFF));
    s.push_back(static_cast<char>(t >> 8));
  }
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

runner::Result buildRom(const Inputs& in, const std::string& rom,
                        std::vector<std::string> options = {}) {
  options.insert(options.end(), {"--rom", rom, in.patterns, in.palette, in.names});
  return runner::run(SMSVIEW_BIN, options);
}

unsigned byteAt(const std::string& s, size_t i) {
  return static_cast<unsigned char>(s[i]);
}

void skipWithoutPasmo() {
  std::string why = tools::missing({"pasmo"});
  if (!why.empty()) GTEST_SKIP() << why;
}

class SmsviewRom : public testing::Test {
 protected:
  void SetUp() override { skipWithoutPasmo(); }
};

TEST_F(SmsviewRom, HeaderHoldsSegaMarkAndChecksum) {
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

// The tiles that fit from the base tile up to tile 447 (VRAM 0x3800, the
// name table), with the base given or worked out from the name table.
struct TileRoom {
  const char* name;
  std::vector<std::string> options;
  std::string names;
  size_t tilesInFile, tilesLoaded;
  const char* warning;  // after "smsview: warning: PATTERNS: "; empty for none
};

void PrintTo(const TileRoom& t, std::ostream* os) { *os << t.name; }

class SmsviewTileRoom : public SmsviewRom, public testing::WithParamInterface<TileRoom> {};

TEST_P(SmsviewTileRoom, TilesLoadedUpToTheNameTable) {
  const TileRoom& t = GetParam();
  runner::TempDir dir;
  // A 256-byte palette: only its first 32 bytes fit in colour RAM.
  std::string patterns = pattern(t.tilesInFile * tileBytes), palette(256, '\x15');
  palette.replace(0, 32, pattern(32));
  Inputs in = writeInputs(dir, patterns, palette, t.names);
  runner::Result r = buildRom(in, dir.file("v.sms"), t.options);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string warning = *t.warning ? "smsview: warning: " + in.patterns + ": " + t.warning + "\n" : "";
  EXPECT_EQ(r.err, warning);
  std::string rom = runner::readFile(dir.file("v.sms"));
  EXPECT_NE(rom.find(patterns.substr(0, t.tilesLoaded * tileBytes) + palette.substr(0, 32) + t.names),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Bases, SmsviewTileRoom,
    testing::Values(
        // Every entry selects tile 256 or more: base 256, room for 192.
        TileRoom{"DefaultBase256", {}, entries({256, 511, 300}), 193, 192,
                 "only the first 192 tiles are loaded, as tiles 256-447; "
                 "tiles 448-511 share VRAM with the name table"},
        TileRoom{"EmptyNameTableKeepsBase256", {}, "", 193, 192,
                 "only the first 192 tiles are loaded, as tiles 256-447; "
                 "tiles 448-511 share VRAM with the name table"},
        // One entry below 256: base 0, room for 448.
        TileRoom{"DefaultBase0", {}, entries({256, 255, 300}), 449, 448,
                 "only the first 448 tiles are loaded, as tiles 0-447; "
                 "tiles 448-511 share VRAM with the name table"},
        TileRoom{"DefaultBase0Holds448", {}, entries({0}), 448, 448, ""},
        TileRoom{"Base0OverridesDefault256", {"--base", "0"}, entries({256}), 448, 448, ""},
        TileRoom{"Base256OverridesDefault0", {"--base", "256"}, entries({1}), 193, 192,
                 "only the first 192 tiles are loaded, as tiles 256-447; "
                 "tiles 448-511 share VRAM with the name table"},
        TileRoom{"Base100Holds348", {"--base", "100"}, entries({100}), 348, 348, ""},
        TileRoom{"Base447HoldsOne", {"--base", "447"}, entries({447}), 2, 1,
                 "only the first tile is loaded, as tile 447; "
                 "tiles 448-511 share VRAM with the name table"},
        // Read as octal, 00100 would leave room for 384 tiles.
        TileRoom{"LeadingZerosAreDecimal", {"--base", "00100"}, entries({100}), 349, 348,
                 "only the first 348 tiles are loaded, as tiles 100-447; "
                 "tiles 448-511 share VRAM with the name table"}),
    [](const testing::TestParamInfo<TileRoom>& info) { return info.param.name; });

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

struct BaseRefusal {
  const char* name;
  std::vector<std::string> options;  // put after the operands
  const char* message;
};

void PrintTo(const BaseRefusal& r, std::ostream* os) { *os << r.name; }

class SmsviewRefusesBase : public testing::TestWithParam<BaseRefusal> {};

TEST_P(SmsviewRefusesBase, WithOneMessage) {
  runner::TempDir dir;
  Inputs in = writeInputs(dir, pattern(32), pattern(16), pattern(64));
  std::string rom = dir.file("v.sms");
  runner::writeFile(rom, "keep");
  std::vector<std::string> args{"--rom", rom, in.patterns, in.palette, in.names};
  args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
  runner::Result r = runner::run(SMSVIEW_BIN, args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, std::string("smsview: ") + GetParam().message + "\n");
  EXPECT_EQ(runner::readFile(rom), "keep");
}

INSTANTIATE_TEST_SUITE_P(
    Values, SmsviewRefusesBase,
    testing::Values(
        BaseRefusal{"NameTableTile448", {"--base", "448"},
                    "--base must be a tile number from 0 to 447, not '448'"},
        BaseRefusal{"Tile511", {"--base", "511"},
                    "--base must be a tile number from 0 to 447, not '511'"},
        BaseRefusal{"Negative", {"--base", "-1"},
                    "--base must be a tile number from 0 to 447, not '-1'"},
        BaseRefusal{"Plus", {"--base", "+5"},
                    "--base must be a tile number from 0 to 447, not '+5'"},
        BaseRefusal{"Empty", {"--base", ""}, "--base must be a tile number from 0 to 447, not ''"},
        BaseRefusal{"Letters", {"--base", "x"},
                    "--base must be a tile number from 0 to 447, not 'x'"},
        BaseRefusal{"TrailingLetter", {"--base", "10x"},
                    "--base must be a tile number from 0 to 447, not '10x'"},
        BaseRefusal{"Hexadecimal", {"--base", "0x10"},
                    "--base must be a tile number from 0 to 447, not '0x10'"},
        BaseRefusal{"Fraction", {"--base", "1.5"},
                    "--base must be a tile number from 0 to 447, not '1.5'"},
        BaseRefusal{"Space", {"--base", " 5"},
                    "--base must be a tile number from 0 to 447, not ' 5'"},
        BaseRefusal{"BeyondAnyInteger", {"--base", "99999999999999999999"},
                    "--base must be a tile number from 0 to 447, not '99999999999999999999'"},
        BaseRefusal{"Missing", {"--base"}, "--base needs a tile number from 0 to 447"}),
    [](const testing::TestParamInfo<BaseRefusal>& info) { return info.param.name; });

TEST(SmsviewCommand, MissingInputNamed) {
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
  EXPECT_NE(help.out.find("--base N"), std::string::npos) << help.out;
  runner::Result version = runner::run(SMSVIEW_BIN, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("smsview ") + SMS_VERSION + "\n");
  runner::Result wrong = runner::run(SMSVIEW_BIN, {"one", "two"});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.out, "");
}

}  // namespace
