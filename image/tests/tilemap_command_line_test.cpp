// tilemap's command line: --help and --version, option values, where
// options may stand, and the three operands.
#include <filesystem>

#include "tilemap_support.hpp"

namespace tilemaptest {
namespace {

// Help on standard output has to begin with this line. On standard error it closes the messages
// about operands, a missing value or an unknown option; a bad number is reported without it.
const std::string usage = "Usage: tilemap [OPTION]... IMAGE TILES MAP\n";

// Two different cells, so the map shows the numbering.
std::string twoCells() { return bitmapFile(pictureOf({lopsided(1), lopsided(2)}, 2)); }

// Writes the picture to dir/in.bmp; returns `args` with "@" standing for its
// path, "T" and "M" for dir/T and dir/M.
std::vector<std::string> withPaths(const runner::TempDir& dir,
                                   const std::vector<std::string>& args) {
  // Written even when `args` has no "@", so the refusal test can expect in.bmp as the directory's
  // sole file for a line without operands too.
  runner::writeFile(dir.file("in.bmp"), twoCells());
  std::vector<std::string> paths;
  for (const std::string& a : args) {
    // An argument is replaced when the whole of it is "@", "T" or "M". Anything else passes
    // through as it stands: "--base=x" stays an option, "extra" a name relative to the current
    // directory.
    paths.push_back(a == "@" ? dir.file("in.bmp") : a == "T" || a == "M" ? dir.file(a) : a);
  }
  return paths;
}

// Help has to win over the rest of the line: "a", "b" and "c" are files the test never makes, and
// "-b 3 -h a" has one operand instead of three, yet both end with status 0.
TEST(TilemapCommandLine, HelpOnStandardOutputWhereverItStands) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"a", "b", "c", "--help"},
                                             {"-b", "3", "-h", "a"}}) {
    const runner::Result r = runner::run(tilemap, args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // rfind with position 0 can match at the very start or not at all, so this is a starts-with
    // check; the text after the usage line is free to change.
    EXPECT_EQ(r.out.rfind(usage, 0), 0u) << r.out;
  }
}

// "--priority " ends in a space so that "--priority-mask" cannot stand in for it.
TEST(TilemapCommandLine, HelpNamesTheCompressedEndingsAndEveryOption) {
  const std::string help = runner::run(tilemap, {"--help"}).out;
  for (const char* text :
       {"\".psgcompr\"", "\".stmcompr\"", "\".stc0compr\"", "\".stc4compr\"", "\".1bpp\"", "\".2bpp\"", "\".zx7\"", "\".aplib\"",
        "at most 256 cells wide", "--sizes", "--palette=FILE",
        "--tileset=FILE", "--base=N", "--max-tiles=N", "--no-flip", "--priority ",
        "--priority-mask=IMAGE", "--version"}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
}

TEST(TilemapCommandLine, VersionPrintsProgramAndVersion) {
  const runner::Result r = runner::run(tilemap, {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, std::string("tilemap ") + SMS_VERSION + "\n");
}

// `name` becomes the last part of the test's name, so it has to be unique in the table and made of
// letters and digits.
struct RefusedLine {
  const char* name;
  std::vector<std::string> args;  // "@" the picture, "T" and "M" the outputs
  std::string message;            // whole standard error
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusedLine; without it a failure shows the struct as raw bytes.
void PrintTo(const RefusedLine& c, std::ostream* out) { *out << c.name; }

class RefusedCommandLine : public testing::TestWithParam<RefusedLine> {};

TEST_P(RefusedCommandLine, OneMessageNothingWritten) {
  runner::TempDir dir;
  const runner::Result r = runner::run(tilemap, withPaths(dir, GetParam().args));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, GetParam().message);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(filesIn(dir), std::vector<std::string>{"in.bmp"});
}

// Begins with the closing quote: a row supplies the opening one and the rejected text, as in
// "'10x" + notNumber.
const std::string notNumber = "' is not a decimal number\n";

// A sign, a space, "0x", a point or an empty value is "not a decimal number". Plain digits outside
// the range get the other message and are echoed as typed; 99999999999999999999 is above the
// largest 64-bit number and must not wrap into range. 512 and 513 lie just past the upper ends 511
// and 512. "-m" without a value is reported under its long name.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedCommandLine,
    testing::Values(
        RefusedLine{"NoOperands", {}, "tilemap: expected IMAGE TILES MAP, got 0 operands\n" + usage},
        RefusedLine{"OneOperand", {"@"}, "tilemap: expected IMAGE TILES MAP, got 1 operand\n" + usage},
        RefusedLine{"TwoOperands", {"@", "T"},
                    "tilemap: expected IMAGE TILES MAP, got 2 operands\n" + usage},
        RefusedLine{"FourOperands", {"@", "T", "M", "extra"},
                    "tilemap: expected IMAGE TILES MAP, got 4 operands\n" + usage},
        RefusedLine{"OptionsDoNotCount", {"--no-flip", "@", "--priority", "T"},
                    "tilemap: expected IMAGE TILES MAP, got 2 operands\n" + usage},
        RefusedLine{"BaseWithLetters", {"-b", "10x", "@", "T", "M"},
                    "tilemap: --base: '10x" + notNumber},
        RefusedLine{"BaseLetter", {"--base=x", "@", "T", "M"}, "tilemap: --base: 'x" + notNumber},
        RefusedLine{"BaseEmpty", {"--base=", "@", "T", "M"}, "tilemap: --base: '" + notNumber},
        RefusedLine{"BaseMinus", {"--base", "-1", "@", "T", "M"}, "tilemap: --base: '-1" + notNumber},
        RefusedLine{"BasePlus", {"-b+1", "@", "T", "M"}, "tilemap: --base: '+1" + notNumber},
        RefusedLine{"BaseSpace", {"-b", " 1", "@", "T", "M"}, "tilemap: --base: ' 1" + notNumber},
        RefusedLine{"BaseHex", {"-b", "0x10", "@", "T", "M"}, "tilemap: --base: '0x10" + notNumber},
        RefusedLine{"BaseTooLarge", {"-b", "512", "@", "T", "M"},
                    "tilemap: --base: 512 is out of range (0 to 511)\n"},
        RefusedLine{"BaseHuge", {"-b", "99999999999999999999", "@", "T", "M"},
                    "tilemap: --base: 99999999999999999999 is out of range (0 to 511)\n"},
        RefusedLine{"MaxTilesZero", {"-m", "0", "@", "T", "M"},
                    "tilemap: --max-tiles: 0 is out of range (1 to 512)\n"},
        RefusedLine{"MaxTilesTooLarge", {"--max-tiles=513", "@", "T", "M"},
                    "tilemap: --max-tiles: 513 is out of range (1 to 512)\n"},
        RefusedLine{"MaxTilesFraction", {"--max-tiles=4.5", "@", "T", "M"},
                    "tilemap: --max-tiles: '4.5" + notNumber},
        RefusedLine{"MissingValue", {"@", "T", "M", "--base"},
                    "tilemap: option '--base' needs a value\n" + usage},
        RefusedLine{"MissingShortValue", {"@", "T", "M", "-m"},
                    "tilemap: option '--max-tiles' needs a value\n" + usage},
        RefusedLine{"MissingMask", {"@", "T", "M", "--priority-mask"},
                    "tilemap: option '--priority-mask' needs a value\n" + usage},
        RefusedLine{"UnknownLong", {"--bogus", "@", "T", "M"},
                    "tilemap: invalid option '--bogus'\n" + usage},
        RefusedLine{"UnknownShort", {"@", "-q", "T", "M"}, "tilemap: invalid option '-q'\n" + usage},
        RefusedLine{"ValueForNoFlip", {"--no-flip=1", "@", "T", "M"},
                    "tilemap: invalid option '--no-flip=1'\n" + usage}),
    [](const testing::TestParamInfo<RefusedLine>& info) { return std::string(info.param.name); });

struct AcceptedLine {
  const char* name;
  std::vector<std::string> args;  // "@" the picture, "T" and "M" the outputs
  std::vector<uint16_t> entries;
};

void PrintTo(const AcceptedLine& c, std::ostream* out) { *out << c.name; }

class AcceptedCommandLine : public testing::TestWithParam<AcceptedLine> {};

TEST_P(AcceptedCommandLine, GivesTheseEntries) {
  runner::TempDir dir;
  const runner::Result r = runner::run(tilemap, withPaths(dir, GetParam().args));
  expectSuccess(r);
  EXPECT_EQ(entriesOf(runner::readFile(dir.file("M"))), GetParam().entries);
}

// An entry is the base plus the tile's number, so base 5 gives 5 and 6; --priority adds 0x1000,
// hence 0x1007 and 0x1008 for base 7. "0010" is ten, not octal eight. Base 510 with two tiles ends
// at 511, the highest number. "--ba" works as long as no other long option begins with it.
INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptedCommandLine,
    testing::Values(
        AcceptedLine{"NoOptions", {"@", "T", "M"}, {0, 1}},
        AcceptedLine{"ShortGlued", {"-b5", "@", "T", "M"}, {5, 6}},
        AcceptedLine{"ShortApart", {"-b", "5", "@", "T", "M"}, {5, 6}},
        AcceptedLine{"LongWithEquals", {"--base=5", "@", "T", "M"}, {5, 6}},
        AcceptedLine{"LongApart", {"--base", "5", "@", "T", "M"}, {5, 6}},
        AcceptedLine{"LeadingZeros", {"--base=0010", "@", "T", "M"}, {10, 11}},
        AcceptedLine{"AfterOperands", {"@", "T", "M", "-b", "7"}, {7, 8}},
        AcceptedLine{"BetweenOperands", {"@", "--priority", "T", "-b", "7", "M"},
                     {0x1007, 0x1008}},
        AcceptedLine{"LastValueCounts", {"-b", "1", "@", "T", "M", "-b", "2"}, {2, 3}},
        AcceptedLine{"LargestBase", {"-b", "510", "-m", "512", "@", "T", "M"}, {510, 511}},
        AcceptedLine{"AbbreviatedLong", {"--ba=3", "@", "T", "M"}, {3, 4}},
        AcceptedLine{"DoubleDashEndsOptions", {"-b", "4", "--", "@", "T", "M"}, {4, 5}}),
    [](const testing::TestParamInfo<AcceptedLine>& info) { return std::string(info.param.name); });

// After "--" a path that starts with '-' is an operand.
TEST(TilemapCommandLine, OperandsAfterDoubleDashMayStartWithADash) {
  runner::TempDir dir;
  runner::writeFile(dir.file("-in.bmp"), twoCells());
  // The names have to be relative, since dir.file() puts the directory in front and the dash would
  // no longer come first. The current directory belongs to the whole process, hence saving it
  // here.
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const runner::Result r = runner::run(tilemap, {"--", "-in.bmp", "-t", "-m"});
  // Restored before the checks, so that later tests start from the old directory whatever the
  // outcome.
  std::filesystem::current_path(here);
  expectSuccess(r);
  // Without "--" this "-m" would be --max-tiles. The inner parentheses keep the macro from
  // splitting its arguments at the comma in the braces.
  EXPECT_EQ(entriesOf(runner::readFile(dir.file("-m"))), (std::vector<uint16_t>{0, 1}));
}

}  // namespace
}  // namespace tilemaptest
