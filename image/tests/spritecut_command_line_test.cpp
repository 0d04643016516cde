// spritecut's command line: the lines it refuses, each with its message,
// the spellings it takes, and --help and --version.
#include "spritecut_support.hpp"

namespace {

using namespace spritetest;

// Refusals of a badly formed line end with this text, and --help begins with it. It must stay
// above refusedLines, whose entries are built from it: these objects are initialised in order of
// definition.
const std::string usage = "Usage: spritecut [OPTION]... SHEET TILES FRAMES\n";

// A 16 x 16 sheet: one opaque pixel in the top-left cell and one in the
// bottom-right cell.
std::string smallSheet() {
  Sheet s = blankSheet(16, 16);
  // The two pixels differ in index and in place within their cells, so their patterns cannot be
  // shared and the sheet yields two tiles.
  paint(s, 0, 0, 1, 1, 3);
  paint(s, 15, 15, 1, 1, 5);
  return bitmapOf(s);
}

// Arguments with SHEET, TILES and FRAMES standing for the paths in `dir`.
std::vector<std::string> withPaths(const runner::TempDir& dir, std::vector<std::string> args) {
  // Only a whole argument equal to one of the words is replaced; options, their values and stray
  // operands pass through. The list is a copy, so the tables keep the words for use with a new
  // directory in each case.
  for (std::string& a : args) {
    if (a == "SHEET") a = dir.file("sheet");
    if (a == "TILES") a = dir.file("tiles.bin");
    if (a == "FRAMES") a = dir.file("frames.bin");
  }
  return args;
}

struct Refused {
  std::vector<std::string> args;
  // Mistakes in the shape of the line carry the usage text after the message; values that cannot
  // be used get the message alone.
  std::string message;  // standard error, whole
};

// Several rows fix which check speaks. 16392 is a multiple of 8, so only the range can refuse it,
// while 12 is in range and fails on the multiple. Numbers too long for a 64-bit integer are still
// reported as out of range, with their digits repeated as typed. --tall stands before the option
// it conflicts with in some rows and after it in others, so the pair rules must not depend on the
// order. Short options are named by their long form.
const Refused refusedLines[] = {
    {{}, "spritecut: expected SHEET TILES FRAMES, got 0 operands\n" + usage},
    {{"SHEET", "TILES"}, "spritecut: expected SHEET TILES FRAMES, got 2 operands\n" + usage},
    {{"SHEET"}, "spritecut: expected SHEET TILES FRAMES, got 1 operand\n" + usage},
    {{"SHEET", "TILES", "FRAMES", "x"}, "spritecut: expected SHEET TILES FRAMES, got 4 operands\n" + usage},
    {{"--bogus", "SHEET", "TILES", "FRAMES"}, "spritecut: invalid option '--bogus'\n" + usage},
    {{"-x", "SHEET", "TILES", "FRAMES"}, "spritecut: invalid option '-x'\n" + usage},
    {{"--tall=1", "SHEET", "TILES", "FRAMES"}, "spritecut: invalid option '--tall=1'\n" + usage},
    {{"--pack=yes", "SHEET", "TILES", "FRAMES"}, "spritecut: invalid option '--pack=yes'\n" + usage},
    {{"SHEET", "TILES", "FRAMES", "--frame"}, "spritecut: option '--frame' needs a value\n" + usage},
    {{"SHEET", "TILES", "FRAMES", "-o"}, "spritecut: option '--origin' needs a value\n" + usage},
    {{"SHEET", "TILES", "FRAMES", "-b"}, "spritecut: option '--base' needs a value\n" + usage},
    {{"SHEET", "TILES", "FRAMES", "-p"}, "spritecut: option '--palette' needs a value\n" + usage},
    {{"--frame=16", "SHEET", "TILES", "FRAMES"},
     "spritecut: --frame: '16' is not WxH (two decimal numbers of pixels)\n"},
    {{"--frame=16x", "SHEET", "TILES", "FRAMES"},
     "spritecut: --frame: '16x' is not WxH (two decimal numbers of pixels)\n"},
    {{"--frame=x16", "SHEET", "TILES", "FRAMES"},
     "spritecut: --frame: 'x16' is not WxH (two decimal numbers of pixels)\n"},
    {{"--frame=16X16", "SHEET", "TILES", "FRAMES"},
     "spritecut: --frame: '16X16' is not WxH (two decimal numbers of pixels)\n"},
    {{"--frame=16x16x8", "SHEET", "TILES", "FRAMES"},
     "spritecut: --frame: '16x16x8' is not WxH (two decimal numbers of pixels)\n"},
    {{"--frame=+16x16", "SHEET", "TILES", "FRAMES"},
     "spritecut: --frame: '+16x16' is not WxH (two decimal numbers of pixels)\n"},
    {{"--frame= 16x16", "SHEET", "TILES", "FRAMES"},
     "spritecut: --frame: ' 16x16' is not WxH (two decimal numbers of pixels)\n"},
    {{"--frame=", "SHEET", "TILES", "FRAMES"},
     "spritecut: --frame: '' is not WxH (two decimal numbers of pixels)\n"},
    {{"--frame=0x16", "SHEET", "TILES", "FRAMES"},
     "spritecut: --frame: 0 is out of range (8 to 16384)\n"},
    {{"--frame=16x16392", "SHEET", "TILES", "FRAMES"},
     "spritecut: --frame: 16392 is out of range (8 to 16384)\n"},
    {{"--frame=99999999999999999999999x8", "SHEET", "TILES", "FRAMES"},
     "spritecut: --frame: 99999999999999999999999 is out of range (8 to 16384)\n"},
    {{"--frame=12x16", "SHEET", "TILES", "FRAMES"},
     "spritecut: --frame: 12 is not a multiple of 8\n"},
    {{"-f", "16x20", "SHEET", "TILES", "FRAMES"},
     "spritecut: --frame: 20 is not a multiple of 8\n"},
    {{"--frame=16x24", "--tall", "SHEET", "TILES", "FRAMES"},
     "spritecut: --frame: height 24 is not a multiple of 16, as --tall needs\n"},
    {{"--tall", "SHEET", "TILES", "FRAMES", "--frame=16x8"},
     "spritecut: --frame: height 8 is not a multiple of 16, as --tall needs\n"},
    {{"--origin=1", "SHEET", "TILES", "FRAMES"},
     "spritecut: --origin: '1' is not X,Y (two decimal numbers, '-' allowed)\n"},
    {{"--origin=1,", "SHEET", "TILES", "FRAMES"},
     "spritecut: --origin: '1,' is not X,Y (two decimal numbers, '-' allowed)\n"},
    {{"--origin=,1", "SHEET", "TILES", "FRAMES"},
     "spritecut: --origin: ',1' is not X,Y (two decimal numbers, '-' allowed)\n"},
    {{"--origin=--1,0", "SHEET", "TILES", "FRAMES"},
     "spritecut: --origin: '--1,0' is not X,Y (two decimal numbers, '-' allowed)\n"},
    {{"--origin=-,0", "SHEET", "TILES", "FRAMES"},
     "spritecut: --origin: '-,0' is not X,Y (two decimal numbers, '-' allowed)\n"},
    {{"--origin=+1,0", "SHEET", "TILES", "FRAMES"},
     "spritecut: --origin: '+1,0' is not X,Y (two decimal numbers, '-' allowed)\n"},
    {{"--origin=1,2,3", "SHEET", "TILES", "FRAMES"},
     "spritecut: --origin: '1,2,3' is not X,Y (two decimal numbers, '-' allowed)\n"},
    {{"--origin=-16385,0", "SHEET", "TILES", "FRAMES"},
     "spritecut: --origin: -16385 is out of range (-16384 to 16384)\n"},
    {{"--origin=0,99999999999999999999", "SHEET", "TILES", "FRAMES"},
     "spritecut: --origin: 99999999999999999999 is out of range (-16384 to 16384)\n"},
    {{"--base=256", "SHEET", "TILES", "FRAMES"},
     "spritecut: --base: 256 is out of range (0 to 255)\n"},
    {{"--base=-1", "SHEET", "TILES", "FRAMES"},
     "spritecut: --base: '-1' is not a decimal number\n"},
    {{"--base=1x", "SHEET", "TILES", "FRAMES"},
     "spritecut: --base: '1x' is not a decimal number\n"},
    {{"--base=0x10", "SHEET", "TILES", "FRAMES"},
     "spritecut: --base: '0x10' is not a decimal number\n"},
    {{"--base=", "SHEET", "TILES", "FRAMES"}, "spritecut: --base: '' is not a decimal number\n"},
    {{"--tall", "--base=3", "SHEET", "TILES", "FRAMES"},
     "spritecut: --base: 3 is odd; with --tall a pair's top tile has an even number\n"},
    {{"--base=255", "SHEET", "TILES", "FRAMES", "--tall"},
     "spritecut: --base: 255 is odd; with --tall a pair's top tile has an even number\n"},
};

TEST(SpritecutCommandLine, RefusedLinesSayWhyAndWriteNothing) {
  for (const Refused& c : refusedLines) {
    runner::TempDir dir;
    // A sheet that can be cut stands ready, so the refusal has to come from the arguments.
    runner::writeFile(dir.file("sheet"), smallSheet());
    const std::vector<std::string> args = withPaths(dir, c.args);
    std::string shown;
    // Uses the table's own words, so a failure shows SHEET rather than a temporary path.
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const runner::Result r = runner::run(spritecut, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"sheet"});
  }
}

struct Accepted {
  const char* what;
  std::vector<std::string> args;
  // Two-byte offsets, low byte first, one per frame, then each frame's sprites as dx, dy, tile,
  // closed by 80. In 02 00 08 10 0a 10 18 0b 80 the one frame starts at 2; origin -8,-16 moves the
  // sprites from 0,0 and 8,8 to 8,16 and 16,24, and base 10 makes the tiles 0a and 0b. An empty
  // frame is a lone 80.
  std::string frames;  // the FRAMES file's bytes, in hex
};

// The sheet's two pixels make two 8 x 8 sprites: tiles 0 and 1 from the
// base, at 0,0 and 8,8 from the frame's top-left.
const Accepted acceptedLines[] = {
    {"no options", {"SHEET", "TILES", "FRAMES"}, "02 00 00 00 00 08 08 01 80"},
    {"options after the operands", {"SHEET", "TILES", "FRAMES", "--base=10", "-o", "-8,-16"},
     "02 00 08 10 0a 10 18 0b 80"},
    {"short options joined to their values", {"-b10", "-o8,0", "-f16x16", "SHEET", "TILES", "FRAMES"},
     "02 00 f8 00 0a 00 08 0b 80"},
    {"a later value replaces an earlier one", {"--base=4", "--base=2", "SHEET", "TILES", "FRAMES"},
     "02 00 00 00 02 08 08 03 80"},
    {"leading zeros", {"--base=007", "--origin=-0,00", "--frame=016x16", "SHEET", "TILES", "FRAMES"},
     "02 00 00 00 07 08 08 08 80"},
    {"frames of 8 x 8", {"--frame=8x8", "SHEET", "TILES", "FRAMES"},
     "08 00 0c 00 0d 00 0e 00 00 00 00 80 80 80 00 00 01 80"},
    {"frames of 8 x 16, tall", {"-f", "8x16", "--tall", "SHEET", "TILES", "FRAMES"},
     "04 00 08 00 00 00 00 80 00 00 02 80"},
    {"operands after --", {"--", "SHEET", "TILES", "FRAMES"}, "02 00 00 00 00 08 08 01 80"},
};

// Offsets, positions and tile numbers show which option values took effect, so comparing FRAMES is
// enough here. In the tall row the second frame names tile 2, not 1, because a pair takes up two
// numbers.
TEST(SpritecutCommandLine, AcceptedSpellingsCutTheSameWay) {
  for (const Accepted& c : acceptedLines) {
    SCOPED_TRACE(c.what);
    runner::TempDir dir;
    runner::writeFile(dir.file("sheet"), smallSheet());
    const runner::Result r = runner::run(spritecut, withPaths(dir, c.args));
    expectSuccess(r);
    EXPECT_EQ(runner::hex(runner::readFile(dir.file("frames.bin"))), c.frames);
  }
}

// Without -- the names would be read as options. A full path would start with a slash instead of a
// dash, hence the change of directory; the quotes keep paths with spaces whole.
TEST(SpritecutCommandLine, OperandStartingWithDashAfterDoubleDash) {
  runner::TempDir dir;
  runner::writeFile(dir.file("-sheet"), smallSheet());
  // Relative paths, so run in `dir`.
  const runner::Result inDir = runner::run(
      "/bin/sh", {"-c", "cd '" + dir.path().string() + "' && '" + spritecut + "' -- -sheet -tiles -frames"});
  expectSuccess(inDir);
  // The same bytes as the row without options in acceptedLines: the names change nothing in the
  // cut.
  EXPECT_EQ(runner::hex(runner::readFile(dir.file("-frames"))), "02 00 00 00 00 08 08 01 80");
}

TEST(SpritecutCommandLine, HelpAndVersionAnswerOnStandardOutput) {
  // The third line has one operand and an unknown option, each refused elsewhere; --help must win
  // over both.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"a", "--help", "--bogus"}}) {
    const runner::Result r = runner::run(spritecut, args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // rfind with position 0 can match only at the start, so this asks whether the output begins
    // with the usage line.
    EXPECT_EQ(r.out.rfind(usage, 0), 0u);
    for (const char* option : {"--frame=WxH", "--tall", "--origin=X,Y", "--base=N",
                               "--palette=FILE", "--pack", "--help", "--version"}) {
      EXPECT_NE(r.out.find(option), std::string::npos) << option;
    }
  }
  const runner::Result v = runner::run(spritecut, {"x", "--version"});
  EXPECT_EQ(v.status, 0);
  // SMS_VERSION has to be a string literal, since it is joined to its neighbours at compile time.
  EXPECT_EQ(v.out, "spritecut " SMS_VERSION "\n");
  EXPECT_EQ(v.err, "");
}

TEST(SpritecutCommandLine, HelpThatCannotBeWrittenFails) {
  for (const char* option : {"--help", "--version"}) {
    // Writes to /dev/full fail for lack of space, which buffered output may learn only when it is
    // flushed, so the program has to check that before it exits. The shell does the redirection
    // and passes on the program's status.
    const runner::Result r =
        runner::run("/bin/sh", {"-c", "'" + spritecut + "' " + option + " >/dev/full"});
    EXPECT_EQ(r.status, 1) << option;
  }
}

}  // namespace
