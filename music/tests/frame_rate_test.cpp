// tunepress --hz (a stream for a console of that frame rate), the warning
// for a sound generator of another clock and --retune, and the warning for
// a tune that writes nothing to the sound generator: exact streams and
// console text, and the real tunes at the other rate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "runner.hpp"
#include "tune_files.hpp"

namespace {

using runner::bytes;
using tunes::psgWrites;
using tunes::sampleWait;
using tunes::sn7;
using tunes::summary;
using tunes::vgm;

std::string repeat(int byte, int count) { return std::string(static_cast<size_t>(count), static_cast<char>(byte)); }

// The options, in the order given; every case also runs with them the
// other way round.
struct RateCase {
  const char* name;
  std::vector<std::string> options;
  std::string file;
  std::string expectedSn7;
  std::string console;  // before the summary line
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class FrameRate : public testing::TestWithParam<RateCase> {};

TEST_P(FrameRate, GivesExactStreamAndConsole) {
  const RateCase& c = GetParam();
  for (bool reversed : {false, true}) {
    std::vector<std::string> options = c.options;
    if (reversed) std::reverse(options.begin(), options.end());
    tunes::Conversion r = tunes::convert(c.file, nullptr, options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(runner::hex(r.sn7), runner::hex(c.expectedSn7));
    bool quiet = std::find(options.begin(), options.end(), "-q") != options.end();
    std::string warnings = tunes::silenceWarningFor(c.expectedSn7);
    EXPECT_EQ(r.out, quiet ? warnings : c.console + warnings + summary(c.file.size(), c.expectedSn7.size()));
    EXPECT_EQ(r.err, "");
  }
}

// Frame waits on the sample clock: 0x62 is 735 samples, 0x63 882, a frame
// 735 samples at --hz=60 and 882 at --hz=50, whatever the rate field says;
// no notes for them.
const RateCase kRateCases[] = {
    {"NtscWaitOneFrameAt60", {"--hz=60"}, vgm(bytes({0x62}) + psgWrites({0x9F})), sn7(0, {0x40, 0x9F}), ""},
    {"PalWaitOneFrameAndSomeAt60", {"--hz=60"}, vgm(bytes({0x63}) + psgWrites({0x9F})), sn7(0, {0x40, 0x9F}), ""},
    {"FivePalWaitsSixFramesAt60", {"--hz=60"}, vgm(repeat(0x63, 5) + psgWrites({0x9F})), sn7(0, {0x45, 0x9F}),
     ""},
    {"SixNtscWaitsFiveFramesAt50", {"--hz=50"}, vgm(repeat(0x62, 6) + psgWrites({0x9F})), sn7(0, {0x44, 0x9F}),
     ""},
    {"NtscWaitAloneNoFrameAt50", {"--hz=50"}, vgm(bytes({0x62}) + psgWrites({0x9F})), sn7(0, {0x9F}), ""},
    {"PalWaitOneFrameAt50", {"--hz=50"}, vgm(bytes({0x63}) + psgWrites({0x9F})), sn7(0, {0x40, 0x9F}), ""},
    {"RateFieldOf50IgnoredAt60", {"--hz=60"}, tunes::at50Hz(vgm(sampleWait(735) + psgWrites({0x9F}))),
     sn7(0, {0x40, 0x9F}), ""},
    {"RateFieldOf60IgnoredAt50", {"--hz=50"}, vgm(sampleWait(735) + psgWrites({0x9F})), sn7(0, {0x9F}), ""},
    {"AddsUpWithSampleWaits", {"--hz=50"}, vgm(sampleWait(147) + bytes({0x62}) + psgWrites({0x9F})),
     sn7(0, {0x40, 0x9F}), ""},
    {"SeventeenWaitsSplitAtSixteen", {"--hz=60"}, vgm(psgWrites({0x9F}) + repeat(0x62, 17) + psgWrites({0xBF})),
     sn7(0, {0x9F, 0x4F, 0x40, 0xBF}), ""},
    {"RestDroppedAtTheEnd", {"--hz=60"}, vgm(psgWrites({0x9F}) + repeat(0x63, 2)), sn7(0, {0x9F, 0x41}), ""},
    {"LoopOnAFrameWait", {"--hz=60"}, vgm(psgWrites({0x9F}) + bytes({0x62, 0x62}), 2), sn7(3, {0x9F, 0x41}), ""},
    {"RestDroppedAtTheLoopPoint", {"--hz=60"},
     vgm(psgWrites({0x9F}) + bytes({0x63}) + psgWrites({0xBF}) + bytes({0x62}), 3), sn7(4, {0x9F, 0x40, 0xBF, 0x40}),
     ""},
    {"WithQuiet", {"-q", "--hz=50"}, vgm(repeat(0x62, 6) + psgWrites({0x9F})), sn7(0, {0x44, 0x9F}), ""},
    {"WaitsOnlyAreSilence", {"--hz=60"}, vgm(repeat(0x62, 3)), sn7(0, {0x42}), ""},
    {"OtherCommandsStillNoted", {"--hz=60"}, vgm(bytes({0x62, 0x52, 0x00, 0x00}) + psgWrites({0x9F})),
     sn7(0, {0x40, 0x9F}), "[IGNORE 0x52],"},
};

INSTANTIATE_TEST_SUITE_P(Waits, FrameRate, testing::ValuesIn(kRateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The same file gives the same stream as without --hz when it has no frame
// waits and its rate field matches; after the paths --hz is an extra
// argument, which is ignored.
TEST(FrameRateOption, AfterThePathsIgnored) {
  std::string file = vgm(bytes({0x62}) + psgWrites({0x9F}));
  runner::TempDir dir;
  runner::writeFile(dir.file("in.vgm"), file);
  runner::Result r = runner::run(tunes::tunepress(), {dir.file("in.vgm"), dir.file("out.sn7"), "--hz=50"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(runner::hex(runner::readFile(dir.file("out.sn7"))), runner::hex(sn7(0, {0x40, 0x9F})));
  EXPECT_EQ(r.out, "0/0 " + summary(file.size(), 5));
}

// A rate other than 60 or 50 is refused, the output left as it was.
class FrameRateRefused : public testing::TestWithParam<std::string> {};

TEST_P(FrameRateRefused, WithStatus1) {
  std::string before = "earlier stream";
  tunes::Conversion r = tunes::convert(vgm(psgWrites({0x9F})), &before, {"-q", GetParam()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "The frame rate is 60 or 50 :" + GetParam() + "\n");
  EXPECT_EQ(r.sn7, before);
}

INSTANTIATE_TEST_SUITE_P(Values, FrameRateRefused,
                         testing::Values("--hz=40", "--hz=", "--hz", "--hz=060", "--hz=60x", "--hz=5"),
                         [](const auto& info) {
                           std::string name;
                           for (char ch : info.param) name += isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name + "_" + std::to_string(info.index);
                         });

// The clock field (32 bits at 0x0C, flags 31 and 30 left out): more than
// 0.5 % from both of the console's clocks is warned of, before the notes;
// with --retune every tone period is rescaled to NTSC's 3579545 Hz (PAL's
// 3546893 with --hz=50), rounded, kept within 1 to 1023, a latch and a data
// byte each; the noise control and the volumes are left alone.
struct ClockCase {
  const char* name;
  unsigned long clockField;
  std::vector<std::string> options;
  std::string commands;
  std::vector<int> expectedCodes;
  bool warned;
};

void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class Clock : public testing::TestWithParam<ClockCase> {};

const char kTonesNotes[] = "0/8 ";  // the frame wait (0x63) after the four writes

TEST_P(Clock, WarnsAndRetunes) {
  const ClockCase& c = GetParam();
  std::string file = tunes::withField(vgm(c.commands), 0x0C, c.clockField);
  std::string expected = sn7(0, c.expectedCodes);
  for (bool quiet : {false, true}) {
    std::vector<std::string> options = c.options;
    if (quiet) options.push_back("-q");
    tunes::Conversion r = tunes::convert(file, nullptr, options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(runner::hex(r.sn7), runner::hex(expected));
    char warning[128] = "";
    if (c.warned)
      std::snprintf(warning, sizeof warning,
                    "the tune's sound generator runs at %lu Hz: its notes play at another pitch on the console\n",
                    c.clockField & 0x3FFFFFFF);
    bool onClock = std::find(options.begin(), options.end(), "--hz=50") != options.end();
    std::string notes = onClock ? "" : kTonesNotes;  // frame waits on the clock have none
    EXPECT_EQ(r.out, quiet ? std::string(warning) : warning + notes + summary(file.size(), expected.size()));
  }
}

// Tone 0: period 0x05A (90); tone 1: 0x3FF (1023) by a latch, then a frame
// (a 50 Hz frame wait) and a data byte alone; tone 2: 0 (latch alone);
// noise and volumes.
const std::string kTones = psgWrites({0x8A, 0x05, 0xAF, 0x3F}) + bytes({0x63}) + psgWrites({0x0A, 0xC0, 0xE5, 0x93});
const std::vector<int> kTonesAsIs = {0x8A, 0x05, 0xAF, 0x3F, 0x40, 0x0A, 0xC0, 0xE5, 0x93};

const ClockCase kClockCases[] = {
    {"NtscNoWarning", 3579545, {"--retune"}, kTones, kTonesAsIs, false},
    {"PalNoWarning", 3546893, {"--retune"}, kTones, kTonesAsIs, false},
    {"HalfAPercentOverNtscNoWarning", 3597442, {"--retune"}, kTones, kTonesAsIs, false},
    {"HalfAPercentUnderPalNoWarning", 3529159, {"--retune"}, kTones, kTonesAsIs, false},
    {"JustPastHalfAPercentWarned", 3597443, {}, kTones, kTonesAsIs, true},
    {"ZeroNoWarning", 0, {"--retune"}, kTones, kTonesAsIs, false},
    {"FlagsLeftOut", 0xC0000000UL | 3579545, {"--retune"}, kTones, kTonesAsIs, false},
    {"HomeComputerWarnedKeptWithoutRetune", 4000000, {}, kTones, kTonesAsIs, true},
    {"DualChipFlagWarned", 0x40000000UL | 4000000, {}, kTones, kTonesAsIs, true},
    // 90 * 3579545 / 4000000 = 80.5 -> 81 (0x051); 1023 -> 915.5 -> 915 (0x393);
    // data 0x0A on tone 1: 0x0AF = 175 -> 156.6 -> 157 (0x09D); 0 -> 1.
    {"HomeComputerRetunedToNtsc", 4000000, {"--retune"}, kTones,
     {0x81, 0x05, 0xA3, 0x39, 0x40, 0xAD, 0x09, 0xC1, 0x00, 0xE5, 0x93}, true},
    // To PAL: 90 -> 79.8 -> 80 (0x050); 1023 -> 907.1 -> 907 (0x38B);
    // 175 -> 155.2 -> 155 (0x09B).
    {"HomeComputerRetunedToPalAt50", 4000000, {"--retune", "--hz=50"}, kTones,
     {0x80, 0x05, 0xAB, 0x38, 0x40, 0xAB, 0x09, 0xC1, 0x00, 0xE5, 0x93}, true},
    // A 2 MHz arcade board: 90 -> 161.1 -> 161 (0x0A1); 1023 -> 1830.9,
    // kept at 1023; 175 -> 313.2 -> 313 (0x139).
    {"ArcadeRetunedKeptWithin1023", 2000000, {"--retune"}, kTones,
     {0x81, 0x0A, 0xAF, 0x3F, 0x40, 0xA9, 0x13, 0xC1, 0x00, 0xE5, 0x93}, true},
};

INSTANTIATE_TEST_SUITE_P(Fields, Clock, testing::ValuesIn(kClockCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Retuning moves the loop word with the codes it points at.
TEST(Retune, LoopWordFollowsTheLoop) {
  std::string commands = psgWrites({0xA3}) + bytes({0x62}) + psgWrites({0x84}) + bytes({0x62});
  std::string file = tunes::withField(vgm(commands, 3), 0x0C, 4000000);
  tunes::Conversion r = tunes::convert(file, nullptr, {"-q", "--retune"});
  EXPECT_EQ(r.status, 0);
  // 3 -> 2.7 -> 3, 4 -> 3.6 -> 4: each latch alone gains its data byte.
  EXPECT_EQ(runner::hex(r.sn7), runner::hex(sn7(5, {0xA3, 0x00, 0x40, 0x84, 0x00, 0x40})));
}

// A tune whose commands write only other chips: its stream is waits alone,
// and a warning after the notes says so; exit status 0.
TEST(Silence, FmOnlyTuneWarned) {
  std::string path = runner::fixture("real/vgm/mml2vgm_T0100_YM2612_Ch.vgm");
  if (!runner::exists(path)) GTEST_SKIP() << runner::fixturesMissing();
  std::string file = runner::readFile(path);
  tunes::Conversion r = tunes::convert(file);
  EXPECT_EQ(r.status, 0);
  std::string tail = tunes::kSilence + summary(file.size(), r.sn7.size());
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
  EXPECT_EQ(r.out.substr(0, 14), "[IGNORE 0x52],");
  tunes::Conversion quiet = tunes::convert(file, nullptr, {"-q"});
  EXPECT_EQ(quiet.out, tunes::kSilence);
  tunes::Conversion written = tunes::convert(vgm(bytes({0x62}) + psgWrites({0x9F})));
  EXPECT_EQ(written.out.find("silence"), std::string::npos);
}

// Frames of an sn7 stream: each wait code 0x40 + k lasts k + 1.
unsigned long long streamFrames(const std::string& s) {
  unsigned long long frames = 0;
  for (size_t at = 2; at + 1 < s.size(); ++at) {
    auto code = static_cast<unsigned char>(s[at]);
    if (code >= 0x40 && code <= 0x5F) frames += code - 0x40 + 1;
  }
  return frames;
}

unsigned long field(const std::string& file, size_t at) {
  unsigned long v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(file[at + i]);
  return v;
}

// The real tunes logged at 50 Hz made for 60, and those at 60 made for 50:
// the stream lasts the tune's length in samples (0x18) over the frame,
// within a frame for each pass (the intro, and the loop when it has one).
TEST(RealTunesAtTheOtherRate, LastTheirLengthInSamples) {
  std::error_code error;
  std::string folder = runner::fixture("real/vgm");
  if (!std::filesystem::is_directory(folder, error)) GTEST_SKIP() << runner::fixturesMissing();
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() != ".vgm") continue;
    std::string file = runner::readFile(entry.path().string());
    bool logged50 = field(file, 0x24) == 50;
    unsigned frame = logged50 ? 735 : 882;
    tunes::Conversion r = tunes::convert(file, nullptr, {"-q", logged50 ? "--hz=60" : "--hz=50"});
    ASSERT_EQ(r.status, 0) << entry.path();
    double expected = static_cast<double>(field(file, 0x18)) / frame;
    bool loops = r.sn7[0] != 0 || r.sn7[1] != 0;
    EXPECT_LE(std::fabs(static_cast<double>(streamFrames(r.sn7)) - expected), loops ? 2.0 : 1.0)
        << entry.path().filename() << ": " << streamFrames(r.sn7) << " frames, " << expected << " expected";
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
