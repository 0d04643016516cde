// Runs the built cellswap as a user does and checks the bytes it leaves,
// what it prints and its exit status.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "runner.hpp"

namespace {

const std::string program = CELLSWAP_BIN;

// Master System entries for a Mega Drive map, worked out from the word
// layouts: the Mega Drive word is big-endian with H-flip in bit 11, V-flip in
// bit 12 and the tile number in bits 0-10; the Master System word is
// little-endian with tile bit 8 in bit 8, H-flip in bit 9, V-flip in bit 10.
std::string reference(const std::string& megaDrive) {
  std::string out;
  // The bound i + 1 leaves out a lone last byte and gives nothing for an empty map, as the program
  // does.
  for (size_t i = 0; i + 1 < megaDrive.size(); i += 2) {
    const unsigned word = static_cast<unsigned char>(megaDrive[i]) << 8 |
                          static_cast<unsigned char>(megaDrive[i + 1]);
    const unsigned hFlip = (word >> 11) & 1;
    const unsigned vFlip = (word >> 12) & 1;
    // For the word 0x18FF both flips are 1, so this is 0xFF + 0x100 + 0x200 + 0x400 = 0x7FF,
    // written as FF 07.
    const unsigned sms = (word & 0xFF) | 0x100 | hFlip << 9 | vFlip << 10;
    out.push_back(static_cast<char>(sms & 0xFF));
    out.push_back(static_cast<char>(sms >> 8));
  }
  return out;
}

std::string randomBytes(size_t size, unsigned seed) {
  // The seed fixes the bytes, so a failing size fails again with the same map.
  std::mt19937 gen(seed);
  std::string s(size, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

// Converts `in` from a file in `dir`; returns the run, leaving the output in
// dir/out.bin.
runner::Result convert(const runner::TempDir& dir, const std::string& in) {
  runner::writeFile(dir.file("in.bin"), in);
  return runner::run(program, {dir.file("in.bin"), dir.file("out.bin")});
}

// These checks do not stop the test, so the caller still compares the output file after a bad
// status or an unexpected message.
void expectClean(const runner::Result& r) {
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

struct EntryCase {
  const char* what;
  std::string in;
  std::string out;
};

TEST(Entries, ConvertedByTheWordLayouts) {
  using runner::bytes;
  // The expected bytes are written out by hand instead of taken from reference(), so a misreading
  // of the layouts there cannot hide here. In E7 2A the high byte is 1110 0111: priority, palette
  // 3, no flips and tile bits 8 to 10, which leaves 2A 01.
  const std::vector<EntryCase> cases = {
      {"plain tile", bytes({0x00, 0x05}), bytes({0x05, 0x01})},
      {"horizontal flip", bytes({0x08, 0x10}), bytes({0x10, 0x03})},
      {"vertical flip", bytes({0x10, 0x10}), bytes({0x10, 0x05})},
      {"both flips", bytes({0x18, 0xFF}), bytes({0xFF, 0x07})},
      {"priority, palette 3, tile bits 8-10 dropped", bytes({0xE7, 0x2A}), bytes({0x2A, 0x01})},
      {"every bit set", bytes({0xFF, 0xFF}), bytes({0xFF, 0x07})},
      {"empty map", "", ""},
      {"lone last byte dropped", bytes({0x08, 0x10, 0x18}), bytes({0x10, 0x03})},
      {"entries kept in order", bytes({0x00, 0x01, 0x08, 0x02, 0x10, 0x03}),
       bytes({0x01, 0x01, 0x02, 0x03, 0x03, 0x05})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case means that out.bin cannot be one left by the case before.
    runner::TempDir dir;
    expectClean(convert(dir, c.in));
    EXPECT_EQ(runner::hex(runner::readFile(dir.file("out.bin"))), runner::hex(c.out));
  }
}

// The 65536 words make 131072 bytes, exactly two of the program's blocks, so the end of the input
// is met by a third read that gives nothing.
TEST(Entries, EveryMegaDriveWordConverted) {
  std::string in;
  for (unsigned word = 0; word < 0x10000; ++word) {
    in.push_back(static_cast<char>(word >> 8));
    in.push_back(static_cast<char>(word & 0xFF));
  }
  runner::TempDir dir;
  expectClean(convert(dir, in));
  // Compared as a plain truth value, so that a failure does not print both maps of 128 KiB.
  EXPECT_TRUE(runner::readFile(dir.file("out.bin")) == reference(in));
}

TEST(Streaming, LongMapsAcrossBlockBoundaries) {
  // Sizes around multiples of 64 KiB, odd and even, up to several blocks.
  const std::vector<size_t> sizes = {65535, 65536, 65537, 131071, 131073, 3 * 65536 + 12345,
                                     5 * 65536 + 2};
  // 65536 fills a block and needs an empty read to end; 65537 leaves one byte alone in the second
  // block, which makes no entry; 65535 ends inside the first block on half an entry.
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    runner::TempDir dir;
    const std::string in = randomBytes(size, static_cast<unsigned>(size));
    expectClean(convert(dir, in));
    const std::string out = runner::readFile(dir.file("out.bin"));
    // An odd size loses its last byte: 65537 bytes in, 65536 out.
    EXPECT_EQ(out.size(), size - size % 2);
    EXPECT_TRUE(out == reference(in));
  }
}

TEST(Streaming, ExistingOutputReplaced) {
  runner::TempDir dir;
  // The old file is far longer than the 2 bytes to come, so any of it left behind the new map
  // would show.
  runner::writeFile(dir.file("out.bin"), std::string(1000, 'x'));
  expectClean(convert(dir, runner::bytes({0x18, 0x42})));
  EXPECT_EQ(runner::hex(runner::readFile(dir.file("out.bin"))), "42 07");
}

// The flip counts do not come from reference(), so they check the conversion a second, separate
// way.
struct MapFacts {
  const char* file;
  int hFlips;  // entries with bit 11 set, as counted where the maps came from
  int vFlips;  // entries with bit 12 set
};

TEST(RealMaps, MegaDriveMapsConverted) {
  SKIP_WITHOUT_FIXTURES();
  const std::vector<MapFacts> maps = {
      {"tanglewood_BEC_LOGO_MAP.BIN", 0, 0},
      {"tanglewood_CONTROLS_MAP.bin", 26, 32},
      {"tanglewood_DEMOEND_MAP.bin", 5, 10},
  };
  for (const auto& m : maps) {
    SCOPED_TRACE(m.file);
    const std::string path = runner::fixture(std::string("real/map/") + m.file);
    const std::string in = runner::readFile(path);
    runner::TempDir dir;
    const auto r = runner::run(program, {path, dir.file("out.bin")});
    expectClean(r);
    const std::string out = runner::readFile(dir.file("out.bin"));
    // The maps hold 1200 entries of 2 bytes; with any other length the counts below would mean
    // nothing, so the test stops here.
    ASSERT_EQ(out.size(), 2400u);
    EXPECT_TRUE(out == reference(in));
    int hFlips = 0, vFlips = 0;
    // The attribute byte is the second of each entry, so the odd offsets are visited; offset 5
    // belongs to entry 2.
    for (size_t i = 1; i < out.size(); i += 2) {
      const unsigned attr = static_cast<unsigned char>(out[i]);
      // 0xF9 masks out the two flip bits, 1 and 2. What remains must be tile bit 8 alone, with no
      // trace of palette or priority.
      EXPECT_EQ(attr & 0xF9, 0x01u) << "entry " << i / 2;
      hFlips += (attr >> 1) & 1;
      vFlips += (attr >> 2) & 1;
    }
    EXPECT_EQ(hFlips, m.hFlips);
    EXPECT_EQ(vFlips, m.vFlips);
  }
}

TEST(RealMaps, BundledFrameSampleConverted) {
  // A 32 x 24 frame: corner tile 1 flipped to fit each corner, in palette 2.
  const std::string path = std::string(CELLSWAP_SAMPLES) + "/frame_md.bin";
  runner::TempDir dir;
  expectClean(runner::run(program, {path, dir.file("out.bin")}));
  const std::string out = runner::readFile(dir.file("out.bin"));
  ASSERT_EQ(out.size(), 32u * 24u * 2u);
  EXPECT_TRUE(out == reference(runner::readFile(path)));
  // Entries run row by row, 32 to a row and 2 bytes each: (31, 23) is at (23 * 32 + 31) * 2 =
  // 1534, the last entry of the 1536 bytes.
  const auto at = [&](size_t x, size_t y) { return runner::hex(out.substr((y * 32 + x) * 2, 2)); };
  // The low byte stays tile 1 in each corner; the high byte adds 2 for the horizontal flip on the
  // right and 4 for the vertical flip at the bottom, so the last corner has 1 + 2 + 4 = 7. Palette
  // 2 leaves no mark.
  EXPECT_EQ(at(0, 0), "01 01");
  EXPECT_EQ(at(31, 0), "01 03");
  EXPECT_EQ(at(0, 23), "01 05");
  EXPECT_EQ(at(31, 23), "01 07");
}

struct CommandCase {
  std::vector<std::string> args;
  std::string out;
  int status;
};

TEST(CommandLine, OptionsAndMissingArguments) {
  // The file map.bin need not exist: the arguments are counted before anything is opened.
  const std::vector<CommandCase> cases = {
      {{}, "more arguments are needed\n", 1},
      {{"map.bin"}, "more arguments are needed\n", 1},
      {{"--version"}, "cellswap " SMS_VERSION "\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args[0]);
    const auto r = runner::run(program, c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, c.status);
  }
}

TEST(CommandLine, HelpOnStandardOutput) {
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const auto r = runner::run(program, {option});
    EXPECT_EQ(r.status, 0);
    // Searching backwards from position 0 can match only at the start, so just the first line is
    // fixed and the rest of the help may be reworded.
    EXPECT_EQ(r.out.rfind("Usage: cellswap INPUT OUTPUT\n", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
}

TEST(Failures, MissingInputLeavesOutputAlone) {
  // A path with conversion characters shows that it is printed as it is.
  for (const char* name : {"absent.bin", "100%s%n.bin"}) {
    SCOPED_TRACE(name);
    runner::TempDir dir;
    // The input is opened before the output is touched, so an existing output must keep its
    // content and, in the second run, a new one must not appear.
    runner::writeFile(dir.file("kept.bin"), "keep me");
    const std::string in = dir.file(name);
    auto r = runner::run(program, {in, dir.file("kept.bin")});
    EXPECT_EQ(r.out, "Cannot open :" + in + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(runner::readFile(dir.file("kept.bin")), "keep me");

    r = runner::run(program, {in, dir.file("new.bin")});
    EXPECT_EQ(r.out, "Cannot open :" + in + "\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(runner::exists(dir.file("new.bin")));
  }
}

TEST(Failures, OutputInMissingFolder) {
  runner::TempDir dir;
  runner::writeFile(dir.file("in.bin"), runner::bytes({0x00, 0x05}));
  const std::string out = dir.file("no-such-folder/out.bin");
  const auto r = runner::run(program, {dir.file("in.bin"), out});
  // The input is good here, so the path in the message must be the output's.
  EXPECT_EQ(r.out, "Cannot open :" + out + "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 1);
}

struct SameFileCase {
  const char* what;
  std::string outputName;  // another name for dir/map.bin, made by `make`
  // A plain function pointer, so the lambdas in the table cannot capture anything; each gets the
  // folder as its argument.
  void (*make)(const runner::TempDir& dir);
};

// The files are matched by what the paths lead to, not by their spelling, so links and detours
// must be refused like the same path. The message repeats the output path as it was given.
TEST(Failures, SameFileRefusedAndUntouched) {
  const std::vector<SameFileCase> cases = {
      {"same path", "map.bin", [](const runner::TempDir&) {}},
      {"hard link", "linked.bin",
       [](const runner::TempDir& d) {
         std::filesystem::create_hard_link(d.file("map.bin"), d.file("linked.bin"));
       }},
      {"symbolic link", "symlinked.bin",
       [](const runner::TempDir& d) {
         // The target is relative and is resolved from the link's own folder, where map.bin lies.
         std::filesystem::create_symlink("map.bin", d.file("symlinked.bin"));
       }},
      {"dot in the path", "./map.bin", [](const runner::TempDir&) {}},
      {"folder and back", "sub/../map.bin",
       [](const runner::TempDir& d) { std::filesystem::create_directory(d.file("sub")); }},
  };
  // Any conversion in place would show: 18 FF would become FF 07, and the lone fifth byte would be
  // dropped.
  const std::string map = runner::bytes({0x18, 0xFF, 0x00, 0x05, 0x07});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    runner::TempDir dir;
    runner::writeFile(dir.file("map.bin"), map);
    c.make(dir);
    const std::string out = dir.file(c.outputName);
    const auto r = runner::run(program, {dir.file("map.bin"), out});
    EXPECT_EQ(r.out, "Input and output are the same file :" + out + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(runner::hex(runner::readFile(dir.file("map.bin"))), runner::hex(map));
  }
}

TEST(Failures, FolderAsInputLeavesOutputAlone) {
  runner::TempDir dir;
  std::filesystem::create_directory(dir.file("maps"));
  runner::writeFile(dir.file("kept.bin"), "keep me");
  // A folder can be opened for reading on Linux, so it is refused by the check of the file's type,
  // with "Cannot read" and before the output is prepared.
  const auto r = runner::run(program, {dir.file("maps"), dir.file("kept.bin")});
  EXPECT_EQ(r.out, "Cannot read :" + dir.file("maps") + "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(runner::readFile(dir.file("kept.bin")), "keep me");
}

TEST(Failures, ReadErrorIsNotTheEndOfTheMap) {
  // A process's own memory file opens, but reading from offset 0 (an address
  // that is never mapped) fails with an I/O error.
  const std::string in = "/proc/self/mem";
  if (access(in.c_str(), R_OK) != 0) GTEST_SKIP() << in << " not available";
  runner::TempDir dir;
  // Taken for the end of the input, the error would pass as an empty map with status 0.
  const auto r = runner::run(program, {in, dir.file("out.bin")});
  EXPECT_EQ(r.out, "Cannot read :" + in + "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 1);
}

TEST(Failures, FullDeviceReported) {
  // One entry, and a map of several blocks with a lone byte at the end.
  for (size_t size : {size_t{2}, size_t{300001}}) {
    SCOPED_TRACE(size);
    runner::TempDir dir;
    runner::writeFile(dir.file("in.bin"), randomBytes(size, 7));
    const auto r = runner::run(program, {dir.file("in.bin"), "/dev/full"});
    EXPECT_EQ(r.out, "Cannot write to the file.");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);
  }
}

}  // namespace
