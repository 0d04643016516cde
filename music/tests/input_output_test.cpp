// The command line, reading the input (whole, identifier, gzip) and
// writing the output, with the messages and exit statuses of each failure.
#include <gtest/gtest.h>

#include <filesystem>

#include "runner.hpp"
#include "tune_files.hpp"

namespace {

using runner::bytes;
using tunes::psgWrites;
using tunes::sn7;
using tunes::vgm;

using tunes::summary;

runner::Result runTunepress(const std::vector<std::string>& args) {
  return runner::run(tunes::tunepress(), args);
}

TEST(CommandLine, HelpOnStandardOutput) {
  for (const char* option : {"--help", "-h"}) {
    runner::Result r = runTunepress({option});
    EXPECT_EQ(r.status, 0) << option;
    EXPECT_EQ(r.out.rfind("Usage: tunepress [-q] [--hz=60|50] [--retune] VGM_FILE SN7_FILE\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("-q, --quiet"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
  }
}

TEST(CommandLine, Version) {
  runner::Result r = runTunepress({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string("tunepress ") + SMS_VERSION + "\n");
}

TEST(CommandLine, FewerThanTwoPaths) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"tune.vgm"},
        std::vector<std::string>{"-q"}, std::vector<std::string>{"--quiet", "tune.vgm"}}) {
    runner::Result r = runTunepress(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "more arguments are needed\n");
  }
}

TEST(CommandLine, ExtraArgumentsIgnored) {
  runner::TempDir dir;
  std::string file = vgm(psgWrites({0x9F}));
  runner::writeFile(dir.file("a.vgm"), file);
  runner::Result r = runTunepress({dir.file("a.vgm"), dir.file("a.sn7"), "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, summary(file.size(), 4));
  EXPECT_EQ(runner::readFile(dir.file("a.sn7")), sn7(0, {0x9F}));
}

// -q or --quiet, as the first argument only: no notes and no summary line;
// warnings and errors as without it. Elsewhere it is a path, or an extra
// argument, ignored.
struct QuietCase {
  const char* name;
  std::vector<std::string> before;  // arguments before the two paths
  std::vector<std::string> after;   // arguments after them
  bool quiet;
};

void PrintTo(const QuietCase& c, std::ostream* os) { *os << c.name; }

class Quiet : public testing::TestWithParam<QuietCase> {};

// A tune with every kind of note, and a loop point that is not met.
std::string notedTune() {
  return vgm(bytes({0x62, 0x51, 0x00, 0x00, 0x63, 0x63, 0x80, 0x50, 0x9F, 0x62}), 2);
}

TEST_P(Quiet, NotesAndSummaryOnlyWithout) {
  const QuietCase& c = GetParam();
  runner::TempDir dir;
  std::string file = notedTune();
  runner::writeFile(dir.file("in.vgm"), file);
  std::vector<std::string> args = c.before;
  args.push_back(dir.file("in.vgm"));
  args.push_back(dir.file("out.sn7"));
  args.insert(args.end(), c.after.begin(), c.after.end());
  runner::Result r = runTunepress(args);
  const char* warning = "warning, the loop point was not met.\n";
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, c.quiet ? std::string(warning)
                           : "0/0 [IGNORE 0x51],1/4 [IGNORE 0x80],0/9 " + std::string(warning) +
                                 summary(file.size(), 7));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(runner::hex(runner::readFile(dir.file("out.sn7"))),
            runner::hex(sn7(0, {0x40, 0x41, 0x9F, 0x40})));
}

const QuietCase kQuietCases[] = {
    {"ShortOption", {"-q"}, {}, true},
    {"LongOption", {"--quiet"}, {}, true},
    {"NoOption", {}, {}, false},
    {"OptionAfterPathsIgnored", {}, {"-q"}, false},
    {"SecondQuietIgnored", {"-q"}, {"--quiet"}, true},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, Quiet, testing::ValuesIn(kQuietCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, QuietKeepsErrors) {
  runner::TempDir dir;
  runner::Result r = runTunepress({"-q", dir.file("missing.vgm"), dir.file("out.sn7")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Cannot open :" + dir.file("missing.vgm") + "\n");
  runner::writeFile(dir.file("text.vgm"), "not a sound log");
  r = runTunepress({"--quiet", dir.file("text.vgm"), dir.file("out.sn7")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Not a VGM file :" + dir.file("text.vgm") + "\n");
  EXPECT_FALSE(runner::exists(dir.file("out.sn7")));
}

TEST(CommandLine, QuietOptionAsSecondArgumentIsAPath) {
  // tunepress in.vgm -q: -q is the sn7 file's path.
  runner::TempDir dir;
  runner::writeFile(dir.file("in.vgm"), vgm(psgWrites({0x9F})));
  runner::Result r =
      runner::run("/bin/sh", {"-c", "cd \"$1\" && exec \"$2\" in.vgm -q", "sh", dir.path().string(),
                              tunes::tunepress()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, summary(0x42, 4));
  EXPECT_EQ(runner::readFile(dir.file("-q")), sn7(0, {0x9F}));
}

// Inputs that are not VGM files, and what they give; the output path keeps
// what it held.
struct RefusedCase {
  const char* name;
  std::string file;
  const char* message;  // with the input path for %s
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedInput : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedInput, MessageAndOutputUntouched) {
  const RefusedCase& c = GetParam();
  std::string before = "earlier stream";
  tunes::Conversion r = tunes::convert(c.file, &before);
  char expected[4096];
  std::snprintf(expected, sizeof expected, c.message, r.inPath.c_str());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.sn7, before);
}

std::string corruptedGzip() {
  std::string packed = tunes::gzip(vgm(psgWrites({0x9F, 0xBF, 0xDF, 0xFF})));
  packed[packed.size() - 6] ^= 0x55;  // the CRC-32 in the trailer
  return packed;
}

std::string badDeflateGzip() {
  std::string packed = tunes::gzip(vgm(psgWrites({0x9F})));
  packed[10] = static_cast<char>(0xFF);  // first deflate block: reserved type 3
  return packed;
}

const RefusedCase kRefused[] = {
    {"EmptyFile", "", "Not a VGM file :%s\n"},
    {"ThreeBytes", "Vgm", "Not a VGM file :%s\n"},
    {"IdentifierWrongCase", "VGM " + std::string(0x40, '\0'), "Not a VGM file :%s\n"},
    {"OtherFormat", "RIFF" + std::string(0x40, '\x50'), "Not a VGM file :%s\n"},
    {"IdentifierNotAtStart", " Vgm " + std::string(0x40, '\0'), "Not a VGM file :%s\n"},
    {"GzippedText", tunes::gzip("not a sound log at all"), "Not a VGM file :%s\n"},
    {"GzippedEmpty", tunes::gzip(""), "Not a VGM file :%s\n"},
    {"GzipMagicOnly", bytes({0x1F, 0x8B}), "Cannot inflate :%s\n"},
    {"GzipBadChecksum", corruptedGzip(), "Cannot inflate :%s\n"},
    {"GzipBadDeflateData", badDeflateGzip(), "Cannot inflate :%s\n"},
    {"GzipCutShort", tunes::gzip(vgm(psgWrites({0x9F, 0xBF}))).substr(0, 20),
     "Cannot inflate :%s\n"},
};

INSTANTIATE_TEST_SUITE_P(Inputs, RefusedInput, testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Identifier, ShortestVgmFile) {
  // Only the identifier: the header and the first command read as zeros.
  tunes::Conversion r = tunes::convert("Vgm ");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(runner::hex(r.sn7), runner::hex(sn7(0, {})));
  EXPECT_EQ(r.out, "[IGNORE 0x00]," + std::string(tunes::kSilence) + summary(4, 3));
}

TEST(WholeInput, LongTuneReadToTheEnd) {
  // Far past 64 KiB, with the last write at the very end.
  std::vector<int> values(50000, 0x9F);
  values.back() = 0x05;
  std::string file = vgm(psgWrites(values));
  tunes::Conversion r = tunes::convert(file);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.sn7, sn7(0, values));
  EXPECT_EQ(r.out, summary(file.size(), values.size() + 3));
}

TEST(WholeInput, SizesAroundSixtyFourKibibytes) {
  // Files of 65535, 65536 and 65537 bytes: PSG writes, then one short wait
  // (silent) to reach an odd length; the last write is at the very end.
  for (size_t size : {65535u, 65536u, 65537u}) {
    size_t writes = (size - 0x40) / 2;
    std::vector<int> values(writes, 0x9F);
    values.back() = 0x8A;
    std::string file = vgm(std::string((size - 0x40) % 2, 0x70) + psgWrites(values));
    ASSERT_EQ(file.size(), size);
    tunes::Conversion r = tunes::convert(file);
    EXPECT_EQ(r.status, 0) << size;
    EXPECT_TRUE(r.sn7 == sn7(0, values)) << size;
    EXPECT_EQ(r.out, summary(size, writes + 3)) << size;
  }
}

TEST(WholeInput, OperandPastEndOfPageSizedFile) {
  // A write whose value lies past the end of files sized around memory
  // pages: it reads as 0. Before it, Game Gear stereo settings (no code)
  // and a one-sample wait when the gap is odd.
  for (size_t size : {4095u, 4096u, 4097u, 8192u}) {
    size_t gap = size - 0x40 - 1;
    std::string commands;
    for (size_t i = 0; i < gap / 2; ++i) commands += bytes({0x4F, 0xFF});
    if (gap % 2) commands.push_back(0x70);
    std::string file = vgm(commands + bytes({0x50}));
    ASSERT_EQ(file.size(), size);
    tunes::Conversion r = tunes::convert(file);
    EXPECT_EQ(r.status, 0) << size;
    EXPECT_EQ(runner::hex(r.sn7), runner::hex(sn7(0, {0x00}))) << size;
    EXPECT_EQ(r.out, summary(size, 4)) << size;
  }
}

TEST(WholeInput, PipeWithoutKnownSizeReadToTheEnd) {
  // From a pipe the buffer grows as data comes, far past its first size.
  std::vector<int> values(300000);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int>(i % 0x40);
  std::string file = vgm(psgWrites(values));
  runner::TempDir dir;
  runner::Result r = runner::run(tunes::tunepress(), {"/dev/stdin", dir.file("out.sn7")}, &file);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, summary(file.size(), values.size() + 3));
  EXPECT_TRUE(runner::readFile(dir.file("out.sn7")) == sn7(0, values));
}

TEST(Gzip, SameStreamAsPlainFile) {
  std::string file = vgm(psgWrites({0x9F, 0x85, 0x3F}) + bytes({0x62, 0x63, 0x61, 0xDF, 0x02}), 2);
  tunes::Conversion plain = tunes::convert(file);
  tunes::Conversion packed = tunes::convert(tunes::gzip(file));
  EXPECT_EQ(packed.status, 0);
  EXPECT_EQ(packed.sn7, plain.sn7);
  EXPECT_EQ(packed.sn7, sn7(3, {0x9F, 0x85, 0x3F, 0x41, 0x40}));
  // The summary counts the inflated bytes.
  EXPECT_EQ(packed.out, "1/6 " + summary(file.size(), packed.sn7.size()));
  EXPECT_EQ(packed.out, plain.out);
}

TEST(Gzip, MembersJoinedAndTrailingBytesLeft) {
  std::vector<int> values(3000);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int>(0x80 + i % 0x80);
  std::string file = vgm(psgWrites(values));
  std::string joined = tunes::gzip(file.substr(0, 1001)) + tunes::gzip(file.substr(1001));
  for (const std::string& packed : {joined, tunes::gzip(file) + std::string(16, '\0')}) {
    tunes::Conversion r = tunes::convert(packed);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.sn7, sn7(0, values));
    EXPECT_EQ(r.out, summary(file.size(), values.size() + 3));
  }
}

TEST(Gzip, LargeInflationGrowsPastTrailerSize) {
  // Two members: the trailer gives only the last one's size.
  std::vector<int> values(400000, 0x9F);
  std::string file = vgm(psgWrites(values));
  std::string packed = tunes::gzip(file) + tunes::gzip("");
  tunes::Conversion r = tunes::convert(packed);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.sn7.size(), values.size() + 3);
  EXPECT_EQ(r.out, summary(file.size(), values.size() + 3));
}

TEST(Files, MissingInputLeavesOutputUntouched) {
  runner::TempDir dir;
  runner::writeFile(dir.file("out.sn7"), "earlier");
  runner::Result r = runTunepress({dir.file("missing.vgm"), dir.file("out.sn7")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Cannot open :" + dir.file("missing.vgm") + "\n");
  EXPECT_EQ(runner::readFile(dir.file("out.sn7")), "earlier");
}

TEST(Files, UnreadableInputIsReadError) {
  // A folder opens for reading but gives a read error.
  runner::TempDir dir;
  runner::writeFile(dir.file("out.sn7"), "earlier");
  runner::Result r = runTunepress({dir.path().string(), dir.file("out.sn7")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Cannot read :" + dir.path().string() + "\n");
  EXPECT_EQ(runner::readFile(dir.file("out.sn7")), "earlier");
}

TEST(Files, InputTooLongForCountRefused) {
  // A sparse file just past 2 GiB: its length does not fit the summary.
  runner::TempDir dir;
  runner::writeFile(dir.file("huge.vgm"), vgm(psgWrites({0x9F})));
  std::filesystem::resize_file(dir.file("huge.vgm"), 0x80000000ULL);
  runner::writeFile(dir.file("out.sn7"), "earlier");
  runner::Result r = runTunepress({dir.file("huge.vgm"), dir.file("out.sn7")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "The VGM file is too large :" + dir.file("huge.vgm") + "\n");
  EXPECT_EQ(runner::readFile(dir.file("out.sn7")), "earlier");
}

TEST(Files, OutOfMemoryRefusedOutputUntouched) {
#ifdef TUNEPRESS_SANITIZED
  GTEST_SKIP() << "an address-space limit stops the sanitizers' runtime before the program";
#else
  // A sparse 1 GiB tune read with 256 MiB of address space: its buffer
  // cannot be had.
  runner::TempDir dir;
  runner::writeFile(dir.file("big.vgm"), vgm(psgWrites({0x9F})));
  std::filesystem::resize_file(dir.file("big.vgm"), 1ULL << 30);
  runner::writeFile(dir.file("out.sn7"), "earlier");
  runner::Result r = runner::run("/bin/sh", {"-c", "ulimit -v 262144 && exec \"$@\"", "sh",
                                             tunes::tunepress(), dir.file("big.vgm"),
                                             dir.file("out.sn7")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Out of memory :" + dir.file("big.vgm") + "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(runner::readFile(dir.file("out.sn7")), "earlier");
  EXPECT_EQ(tunes::folderNames(dir.path().string()),
            (std::vector<std::string>{"big.vgm", "out.sn7"}));
#endif
}

TEST(Console, UnwritableStandardOutputFailsRun) {
  runner::TempDir dir;
  runner::writeFile(dir.file("in.vgm"), vgm(psgWrites({0x9F})));
  runner::Result r = runner::run("/bin/sh", {"-c", "exec \"$@\" >/dev/full", "sh",
                                             tunes::tunepress(), dir.file("in.vgm"),
                                             dir.file("out.sn7")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Cannot write :standard output\n");
}

TEST(Console, NotesThatCannotBeWrittenLeaveOutputUntouched) {
  // The notes go out before the sn7 file is written: a closed standard
  // output fails the run first.
  runner::TempDir dir;
  runner::writeFile(dir.file("in.vgm"), vgm(bytes({0x50, 0x9F, 0x62})));
  runner::writeFile(dir.file("out.sn7"), "earlier");
  for (const char* redirection : {">/dev/full", ">&-"}) {
    std::string script = std::string("exec \"$@\" ") + redirection;
    runner::Result r = runner::run("/bin/sh", {"-c", script, "sh", tunes::tunepress(),
                                               dir.file("in.vgm"), dir.file("out.sn7")});
    EXPECT_EQ(r.status, 1) << redirection;
    EXPECT_EQ(r.err, "Cannot write :standard output\n") << redirection;
    EXPECT_EQ(runner::readFile(dir.file("out.sn7")), "earlier") << redirection;
  }
}

TEST(Console, QuietRunNeedsNoStandardOutput) {
  runner::TempDir dir;
  runner::writeFile(dir.file("in.vgm"), vgm(bytes({0x50, 0x9F, 0x62})));
  runner::Result r = runner::run("/bin/sh", {"-c", "exec \"$@\" >&-", "sh", tunes::tunepress(),
                                             "-q", dir.file("in.vgm"), dir.file("out.sn7")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(runner::readFile(dir.file("out.sn7")), sn7(0, {0x9F, 0x40}));
}

}  // namespace
