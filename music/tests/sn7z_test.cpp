// The compressed output: tunepress VGM OUT.sn7z. Each stream is expanded by
// the tests' own reading of the form (sn7z_expand) and must give back, byte
// for byte, the plain stream tunepress writes for the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include "runner.hpp"
#include "sn7z_expand.hpp"
#include "tune_files.hpp"

namespace {

// Both forms of one VGM file, as tunepress writes them, with its output.
struct BothForms {
  runner::Result plainRun, packedRun;
  std::string plain, packed;
};

BothForms pressBoth(const std::string& vgm, const std::vector<std::string>& options = {}) {
  runner::TempDir dir;
  runner::writeFile(dir.file("in.vgm"), vgm);
  BothForms b;
  std::vector<std::string> args = options;
  args.insert(args.end(), {dir.file("in.vgm"), dir.file("out.sn7")});
  b.plainRun = runner::run(tunes::tunepress(), args);
  args.back() = dir.file("out.sn7z");
  b.packedRun = runner::run(tunes::tunepress(), args);
  if (runner::exists(dir.file("out.sn7"))) b.plain = runner::readFile(dir.file("out.sn7"));
  if (runner::exists(dir.file("out.sn7z"))) b.packed = runner::readFile(dir.file("out.sn7z"));
  return b;
}

// The expansion matches the plain stream, nests within the player's two,
// and has the player read two references at most in a frame.
void expectSameTune(const BothForms& b, const std::string& name) {
  ASSERT_EQ(b.plainRun.status, 0) << name << b.plainRun.out;
  ASSERT_EQ(b.packedRun.status, 0) << name << b.packedRun.out;
  sn7zcheck::Expansion e = sn7zcheck::expand(b.packed);
  ASSERT_EQ(e.problem, "") << name;
  EXPECT_TRUE(e.plain == b.plain) << name << ": the expansion parts from the plain stream";
  EXPECT_LE(e.mostPending, 2u) << name;
  EXPECT_LE(e.mostReadsInAFrame, 2u) << name;
  EXPECT_LE(b.packed.size(), b.plain.size()) << name;
}

bool isCompressed(const std::string& s) { return s.size() >= 2 && s[0] == '\x01' && s[1] == '\x00'; }

std::vector<std::string> realVgmFiles() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(runner::fixture("real/vgm"), error))
    if (entry.path().extension() == ".vgm") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  if (names.empty()) names.push_back("none");  // keeps the suite instantiated; the test skips
  return names;
}

class Sn7zRealTune : public testing::TestWithParam<std::string> {};

TEST_P(Sn7zRealTune, ExpandsToThePlainStream) {
  SKIP_WITHOUT_FIXTURES();
  std::string vgm = runner::readFile(runner::fixture("real/vgm/" + GetParam()));
  expectSameTune(pressBoth(vgm), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Files, Sn7zRealTune, testing::ValuesIn(realVgmFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string n = info.param.substr(0, info.param.rfind('.'));
                           std::replace_if(n.begin(), n.end(), [](char c) { return !isalnum(c); }, '_');
                           return n;
                         });

// The ten tunes every peer takes, in all at most 17,000 bytes (the smallest
// peer format that keeps every write is 17,230); each one's sizes printed.
TEST(Sn7zSizes, TheTenTunesTakeAtMost17000Bytes) {
  SKIP_WITHOUT_FIXTURES();
  const char* names[] = {"candykid_mus_candykid", "candykid_mus_level", "candykid_sfx_death01",
                         "candykid_sfx_over", "mml2vgm_testDCSG", "mml2vgm_testOPLL",
                         "platformexplorer_sfx_gem", "smslinux_buildingblocks_music",
                         "smslinux_sfx_stevepro", "smslinux_z80_heart_on_fire"};
  size_t plain = 0, packed = 0;
  for (const char* name : names) {
    BothForms b = pressBoth(runner::readFile(runner::fixture(std::string("real/vgm/") + name + ".vgm")));
    expectSameTune(b, name);
    std::printf("%-32s sn7 %6zu  sn7z %6zu\n", name, b.plain.size(), b.packed.size());
    plain += b.plain.size();
    packed += b.packed.size();
  }
  std::printf("%-32s sn7 %6zu  sn7z %6zu\n", "all ten", plain, packed);
  EXPECT_EQ(plain, 55880u);
  EXPECT_LE(packed, 17000u);
}

// Made-up tunes. Frames of writes that change from frame to frame, so that
// only what is meant to repeat does.
std::string frames(unsigned count, unsigned seed, unsigned writes = 3) {
  std::string commands;
  unsigned x = seed * 2654435761u + 1;
  for (unsigned f = 0; f < count; ++f) {
    for (unsigned w = 0; w < writes; ++w) {
      x = x * 1103515245u + 12345u;
      unsigned v = x >> 16;
      commands += tunes::psgWrites({static_cast<int>(0x80 | (v & 0x7F)), static_cast<int>((v >> 7) & 0x3F)});
    }
    commands.push_back(0x62);
  }
  return commands;
}

// A phrase played three times, the loop starting inside the third, where a
// reference plays it: the loop goes in through the entry behind a skip.
TEST(Sn7zMadeTunes, LoopStartsInsideAReference) {
  std::string phrase = frames(8, 1) + frames(8, 2);
  std::string commands = frames(4, 3) + phrase + phrase;
  long loopAt = static_cast<long>(commands.size() + frames(8, 1).size());
  commands += phrase + frames(2, 4);
  commands.push_back(0x66);
  BothForms b = pressBoth(tunes::vgm(commands, loopAt));
  expectSameTune(b, "loop inside a reference");
  ASSERT_TRUE(isCompressed(b.packed));
  size_t loopWord = static_cast<unsigned char>(b.packed[2]) | static_cast<unsigned char>(b.packed[3]) << 8;
  ASSERT_GE(loopWord, 6u);
  EXPECT_EQ(static_cast<unsigned char>(b.packed[loopWord - 2]), 0x6F) << "no skip before the loop's entry";
}

// 56 KB of frames that do not repeat, with a block of them played again 20
// KB later now and then: references reaching back over bank edges, in a
// compressed stream of over 48 KB.
std::string longTuneAcrossBanks() {
  std::string commands;
  std::vector<std::string> blocks;
  for (unsigned k = 0; k < 200; ++k) {
    blocks.push_back(frames(40, 100 + k, 3));
    commands += k >= 72 && k % 4 == 0 ? blocks[k - 72] : blocks.back();
  }
  commands.push_back(0x66);
  return tunes::vgm(commands, static_cast<long>(blocks[0].size()));
}

TEST(Sn7zMadeTunes, ReferencesAcrossBankEdges) {
  BothForms b = pressBoth(longTuneAcrossBanks());
  expectSameTune(b, "references across bank edges");
  EXPECT_TRUE(isCompressed(b.packed));
  EXPECT_GT(b.packed.size(), 48u * 1024);
  EXPECT_LT(b.packed.size(), b.plain.size());
}

// A phrase played thirty times, each copy with writes of its own in three
// of its frames: a copy can be references to the one before, whose own are
// references to the one before it, and so on, which the player would read
// one after another in one frame; no frame reads more than two.
TEST(Sn7zMadeTunes, APhraseCopiedManyTimesReadsTwoReferencesInAFrameAtMost) {
  const unsigned count = 60;
  std::string phrase = frames(count, 5), commands;
  const size_t frameBytes = phrase.size() / count;
  for (unsigned k = 0; k < 30; ++k) {
    std::string copy = phrase;
    for (unsigned m = 1; m <= 3; ++m)
      copy[((k * 7 + m * 19) % count) * frameBytes + 3] = static_cast<char>(0x3F & (k * 3 + m));  // a data byte
    commands += copy;
  }
  commands.push_back(0x66);
  BothForms b = pressBoth(tunes::vgm(commands));
  expectSameTune(b, "a phrase copied many times");
  EXPECT_LT(b.packed.size(), b.plain.size() / 2);
}

// Nothing repeats: the .sn7z file holds the plain stream, no bigger.
TEST(Sn7zMadeTunes, NothingToGainKeepsThePlainStream) {
  std::string commands = frames(6, 7);
  commands.push_back(0x66);
  BothForms b = pressBoth(tunes::vgm(commands));
  expectSameTune(b, "nothing to gain");
  EXPECT_EQ(b.packed, b.plain);
}

// tunepress's own words: the same notes, the summary naming the bytes
// written, the rate option taken alike, and only ".sn7z" asking for the form.
TEST(Sn7zCommandLine, SameNotesAndTheBytesWritten) {
  std::string commands = frames(4, 9) + frames(4, 9) + frames(4, 9) + runner::bytes({0x51, 0x00, 0x00, 0x66});
  std::string vgm = tunes::vgm(commands);
  BothForms b = pressBoth(vgm);
  expectSameTune(b, "notes");
  ASSERT_TRUE(isCompressed(b.packed));
  const std::string plainSummary = tunes::summary(vgm.size(), b.plain.size());
  ASSERT_GE(b.plainRun.out.size(), plainSummary.size());
  std::string notes = b.plainRun.out.substr(0, b.plainRun.out.size() - plainSummary.size());
  EXPECT_EQ(b.packedRun.out, notes + tunes::summary(vgm.size(), b.packed.size()));
  EXPECT_EQ(b.packedRun.err, "");
  BothForms quiet = pressBoth(vgm, {"-q"});
  EXPECT_EQ(quiet.packedRun.out, "");
  EXPECT_EQ(quiet.packed, b.packed);
  BothForms pal = pressBoth(tunes::at50Hz(vgm), {"--hz=50"});
  expectSameTune(pal, "--hz=50");
}

TEST(Sn7zCommandLine, OtherNamesGetThePlainStream) {
  std::string commands = frames(4, 9) + frames(4, 9) + frames(4, 9);
  commands.push_back(0x66);
  runner::TempDir dir;
  runner::writeFile(dir.file("in.vgm"), tunes::vgm(commands));
  std::map<std::string, bool> names = {{"a.sn7z", true}, {"a.SN7Z", false}, {"a.sn7z.sn7", false},
                                       {"sn7z", false}, {"b.sn7", false}};
  std::string plain;
  for (const auto& [name, compressed] : names) {
    runner::Result r = runner::run(tunes::tunepress(), {"-q", dir.file("in.vgm"), dir.file(name)});
    ASSERT_EQ(r.status, 0) << name << r.out;
    std::string written = runner::readFile(dir.file(name));
    EXPECT_EQ(isCompressed(written), compressed) << name;
    if (!compressed) {
      if (plain.empty()) plain = written;
      EXPECT_EQ(written, plain) << name;
    }
  }
}

}  // namespace
