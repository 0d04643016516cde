// The player on MAME's emulated console, frame for frame: the sound
// generator writes logged by the sn7tap plugin must be those the tune asks
// for, worked out here from the VGM file (or the sn7 codes) alone. Every
// VGM file is played in both forms: tunepress's plain stream, and its
// compressed one (.sn7z). The real tunes and the banked made ones are played
// again on the music-only build of the player (sn7play-music.rel).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "console.hpp"
#include "runner.hpp"
#include "timeline.hpp"
#include "tunes.hpp"

namespace {

// A build of the player's cartridge code, and its twin with waits one frame
// short (SN7_SHORT_WAIT = 1).
struct PlayerBuild {
  std::string suffix;  // of the cases' names
  std::string code;    // "" for smsplay's own (the full player)
  std::string damaged;
};

const PlayerBuild fullBuild{"", "", SMSPLAY_CODE_SHORT_WAIT};
const PlayerBuild musicOnlyBuild{"_music", SMSPLAY_CODE_MUSIC, SMSPLAY_CODE_MUSIC_SHORT_WAIT};

struct TuneCase {
  std::string name;
  std::string bytes;  // VGM file, or sn7 stream
  bool isVgm;
  bool packed = false;  // a VGM file made into the compressed form
  PlayerBuild build = fullBuild;
};

// The cases again, played by `build`.
std::vector<TuneCase> onBuild(std::vector<TuneCase> cases, const PlayerBuild& build) {
  for (TuneCase& c : cases) {
    if (c.name != "fixtures_missing") c.name += build.suffix;
    c.build = build;
  }
  return cases;
}

// Each VGM case again, for the compressed form.
std::vector<TuneCase> inBothForms(const std::vector<TuneCase>& cases) {
  std::vector<TuneCase> both = cases;
  for (TuneCase c : cases) {
    if (!c.isVgm || c.name == "fixtures_missing") continue;
    c.name += "_sn7z";
    c.packed = true;
    both.push_back(c);
  }
  return both;
}

void PrintTo(const TuneCase& c, std::ostream* os) { *os << c.name; }

std::string caseName(const testing::TestParamInfo<TuneCase>& info) { return info.param.name; }

std::string realVgmFolder() { return runner::fixture("real/vgm"); }

// Every real tune with sound-generator writes, by the reference's reading.
std::vector<TuneCase> realTunes() {
  std::vector<TuneCase> cases;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(realVgmFolder(), error)) {
    if (entry.path().extension() != ".vgm") continue;
    std::string bytes = runner::readFile(entry.path().string());
    if (vgmTimeline(bytes).writes.empty()) continue;
    cases.push_back({entry.path().stem().string(), bytes, true});
  }
  std::sort(cases.begin(), cases.end(), [](const TuneCase& a, const TuneCase& b) { return a.name < b.name; });
  return inBothForms(runner::casesOrStandIn(cases, TuneCase{"fixtures_missing", "", true}));
}

std::vector<TuneCase> madeTunes() {
  std::vector<TuneCase> cases;
  for (const MadeTune& t : madeVgmTunes()) cases.push_back({"vgm_" + t.name, t.bytes, true});
  for (const MadeTune& t : madeSn7Tunes()) cases.push_back({"sn7_" + t.name, t.bytes, false});
  return inBothForms(cases);
}

// For the music-only build: the banked made tunes (the 48 KB stream in both
// forms, the compressed stream whose references reach back over bank edges,
// the hand-made codes on both sides of each bank edge) and every wait code.
std::vector<TuneCase> madeTunesMusicOnly() {
  std::vector<TuneCase> cases;
  for (const TuneCase& c : madeTunes())
    for (const char* name : {"vgm_long_banked", "vgm_long_banked_sn7z", "vgm_references_across_banks_sn7z",
                             "sn7_across_bank_edges", "sn7_every_wait_code"})
      if (c.name == name) cases.push_back(c);
  return onBuild(cases, musicOnlyBuild);
}

// The sn7 file to play: tunepress's conversion of a VGM file (to either
// form), or the stream.
std::string sn7File(const TuneCase& c, const runner::TempDir& dir) {
  if (c.isVgm) return pressVgm(c.bytes, dir, c.packed);
  std::string sn7 = dir.file(c.packed ? "tune.sn7z" : "tune.sn7");
  runner::writeFile(sn7, c.bytes);
  return sn7;
}

Timeline expectedTimeline(const TuneCase& c) { return c.isVgm ? vgmTimeline(c.bytes) : sn7Timeline(c.bytes); }

// What the tune asks for, and what the player (smsplay's, or the build of it
// given) wrote on the console over the same frames.
struct Comparison {
  Timeline timeline;
  uint64_t horizon = 0;
  std::vector<PsgWrite> expected;
  ConsoleLog log;
};

Comparison playAndCompare(const TuneCase& c, const std::string& playerCode) {
  Comparison k;
  k.timeline = expectedTimeline(c);
  k.horizon = horizonOf(k.timeline);
  k.expected = writesBefore(k.timeline, k.horizon);
  runner::TempDir dir;
  k.log = playOnConsole(sn7File(c, dir), k.horizon + 2, dir, playerCode);
  k.log.writes = before(k.log.writes, k.horizon);
  return k;
}

class PlayerOnConsole : public testing::TestWithParam<TuneCase> {};

TEST_P(PlayerOnConsole, WritesEachFrameWhatTheTuneAsks) {
  if (GetParam().name == "fixtures_missing") SKIP_WITHOUT_FIXTURES();
  std::string missing = consoleMissing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  const TuneCase& c = GetParam();
  Comparison k = playAndCompare(c, c.build.code);
  const Timeline& t = k.timeline;
  ASSERT_EQ(k.log.problem, "");
  EXPECT_EQ(firstDifference(k.expected, k.log.writes), "")
      << c.name << ": " << k.horizon << " frames compared, loop " << (t.loops ? "from frame " + std::to_string(t.loopFrame) : "none")
      << ", end in frame " << t.endFrame;
  std::printf("%s: %llu frames, %zu writes compared; loop %s, end in frame %llu\n", c.name.c_str(),
              static_cast<unsigned long long>(k.horizon), k.expected.size(),
              t.loops ? ("from frame " + std::to_string(t.loopFrame)).c_str() : "none",
              static_cast<unsigned long long>(t.endFrame));
}

INSTANTIATE_TEST_SUITE_P(RealTunes, PlayerOnConsole, testing::ValuesIn(realTunes()), caseName);
INSTANTIATE_TEST_SUITE_P(MadeTunes, PlayerOnConsole, testing::ValuesIn(madeTunes()), caseName);
INSTANTIATE_TEST_SUITE_P(MusicOnlyRealTunes, PlayerOnConsole, testing::ValuesIn(onBuild(realTunes(), musicOnlyBuild)),
                         caseName);
INSTANTIATE_TEST_SUITE_P(MusicOnlyMadeTunes, PlayerOnConsole, testing::ValuesIn(madeTunesMusicOnly()), caseName);

// A player whose waits of more than one frame are one frame short must not
// pass: the same comparison, once with the real player and once with it
// (of either build).
class DamagedPlayer : public testing::TestWithParam<TuneCase> {};

TEST_P(DamagedPlayer, FailsTheComparison) {
  std::string missing = consoleMissing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  Comparison right = playAndCompare(GetParam(), GetParam().build.code);
  Comparison wrong = playAndCompare(GetParam(), GetParam().build.damaged);
  ASSERT_EQ(right.log.problem, "");
  ASSERT_EQ(wrong.log.problem, "");
  EXPECT_EQ(firstDifference(right.expected, right.log.writes), "");
  EXPECT_NE(firstDifference(wrong.expected, wrong.log.writes), "");
}

std::vector<TuneCase> damageCases() {
  std::vector<TuneCase> cases = {{"sn7_every_wait_code", madeSn7("every_wait_code"), false}};
  std::string level = realVgmFolder() + "/candykid_mus_level.vgm";
  if (runner::exists(level)) {
    cases.push_back({"candykid_mus_level", runner::readFile(level), true});
    cases.push_back({"candykid_mus_level_sn7z", runner::readFile(level), true, true});
  }
  // The music-only build's twin: its waits are the same code, for both forms.
  cases.push_back(onBuild({cases.front()}, musicOnlyBuild).front());
  return cases;
}

INSTANTIATE_TEST_SUITE_P(ShortWait, DamagedPlayer, testing::ValuesIn(damageCases()), caseName);

// sn7_playing, sn7_stop and playing again (tests/api_main.c): the tune is
// started again the frame after each end, until sn7_stop in frame 299.
TEST(PlayerCalls, PlayingStopAndPlayAgain) {
  std::string missing = consoleMissing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  std::string tune = runner::bytes({0x00, 0x00, 0x9F, 0x41, 0x8A, 0x05, 0x42, 0xBF, 0x43});
  tune += '\x60';
  Timeline t = sn7Timeline(tune);
  ASSERT_EQ(t.endFrame, 9u);
  const uint64_t stopFrame = 299, horizon = 320;
  std::vector<PsgWrite> expected;
  for (uint64_t start = 0; start <= stopFrame; start += t.endFrame + 1)
    for (const PsgWrite& w : writesBefore(t, t.endFrame + 1))
      if (start + w.frame <= stopFrame) expected.push_back({start + w.frame, w.port, w.value});
  for (unsigned v : {0x9Fu, 0xBFu, 0xDFu, 0xFFu}) expected.push_back({stopFrame, 0x7F, v});
  runner::TempDir dir;
  runner::writeFile(dir.file("t.sn7"), tune);
  ConsoleLog log = playOnConsole(dir.file("t.sn7"), horizon + 2, dir, SMSPLAY_CODE_API);
  ASSERT_EQ(log.problem, "");
  EXPECT_EQ(firstDifference(expected, before(log.writes, horizon)), "");
}

// sn7_play_banked from anywhere in a bank: the image smsplay makes, with
// the stream moved up within bank 2 and the place where the cartridge's
// main program finds it (bank at 0x0010, address at 0x0011) changed to
// match. From 0xBFFE the first code is in bank 3; from 0xBFFF the loop
// word's high byte is too (the compressed form's header, its second word).
// The plain stream is made by hand with codes on both sides of each bank
// edge; the compressed one by tunepress, its references reaching back over
// bank edges.
struct BankedCase {
  unsigned shift;
  bool packed;
};

void PrintTo(const BankedCase& c, std::ostream* os) { *os << c.shift << (c.packed ? " sn7z" : " sn7"); }

class BankedStart : public testing::TestWithParam<BankedCase> {};

TEST_P(BankedStart, PlaysFromAnyAddressInSlot2) {
  std::string missing = consoleMissing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  unsigned shift = GetParam().shift;
  runner::TempDir dir;
  std::string tune;
  Timeline t;
  if (GetParam().packed) {
    TuneCase c{"references_across_banks", madeVgm("references_across_banks"), true, true};
    tune = runner::readFile(sn7File(c, dir));
    ASSERT_GT(tune.size(), 0xC000u);
    t = vgmTimeline(c.bytes);
  } else {
    tune = madeSn7("across_bank_edges");
    t = sn7Timeline(tune);
  }
  uint64_t horizon = horizonOf(t);
  runner::writeFile(dir.file("t.sn7"), tune);
  ASSERT_EQ(runner::run(SMSPLAY_BIN, {"--rom", dir.file("t.sms"), dir.file("t.sn7")}).status, 0);
  std::string rom = runner::readFile(dir.file("t.sms"));
  ASSERT_EQ(rom.compare(0x8000, tune.size(), tune), 0);
  ASSERT_GE(rom.size(), 0x8000 + shift + tune.size());
  rom.replace(0x8000, shift, std::string(shift, '\xff'));
  rom.replace(0x8000 + shift, tune.size(), tune);
  unsigned address = 0x8000 + shift;
  rom[0x10] = 2;
  rom[0x11] = static_cast<char>(address & 0xFF);
  rom[0x12] = static_cast<char>(address >> 8);
  runner::writeFile(dir.file("moved.sms"), rom);
  ConsoleLog log = playImageOnConsole(dir.file("moved.sms"), horizon + 2, dir);
  ASSERT_EQ(log.problem, "");
  EXPECT_EQ(firstDifference(writesBefore(t, horizon), before(log.writes, horizon)), "");
}

INSTANTIATE_TEST_SUITE_P(Offsets, BankedStart,
                         testing::Values(BankedCase{0x0001, false}, BankedCase{0x3FFE, false},
                                         BankedCase{0x3FFF, false}, BankedCase{0x0000, true},
                                         BankedCase{0x3FFE, true}, BankedCase{0x3FFF, true}),
                         [](const testing::TestParamInfo<BankedCase>& info) {
                           return (info.param.packed ? "sn7z_" : "sn7_") + std::to_string(info.param.shift);
                         });

}  // namespace
