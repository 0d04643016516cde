// Where the command stream starts (the data offset field), and the loop
// point: when it is met, when it is not, when it does not fit the word, and
// when the loop holds no wait.
#include <gtest/gtest.h>

#include "runner.hpp"
#include "tune_files.hpp"

namespace {

using runner::bytes;
using tunes::at50Hz;
using tunes::kNoLoop;
using tunes::psgWrites;
using tunes::sampleWait;
using tunes::sn7;
using tunes::vgm;
using tunes::withField;

const char kLoopNotMet[] = "warning, the loop point was not met.\n";

using tunes::summary;

// A header of 0x80 bytes whose extra part reads as PSG writes and frame
// waits if it were ever walked.
std::string largeHeaderVgm(const std::string& commands, long loopAt = kNoLoop,
                           unsigned version = 0x160) {
  std::string file = vgm(commands, loopAt, version, 0x80);
  for (size_t at = 0x40; at < 0x80; at += 4) file.replace(at, 4, bytes({0x50, 0x9F, 0x62, 0x63}));
  return file;
}

struct HeaderCase {
  const char* name;
  std::string file;
  std::string expectedSn7;
  std::string console;  // before the summary line
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class HeaderAndLoop : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderAndLoop, GivesExactStreamAndConsole) {
  const HeaderCase& c = GetParam();
  tunes::Conversion r = tunes::convert(c.file);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(runner::hex(r.sn7), runner::hex(c.expectedSn7));
  EXPECT_EQ(r.out, c.console + tunes::silenceWarningFor(c.expectedSn7) +
                       summary(c.file.size(), c.expectedSn7.size()));
}

const HeaderCase kHeaderCases[] = {
    {"DataOffsetMovesStream", largeHeaderVgm(psgWrites({0xBF})), sn7(0, {0xBF}), ""},
    {"PositionsCountFromStreamStart", largeHeaderVgm(bytes({0x50, 0xBF, 0x62})),
     sn7(0, {0xBF, 0x40}), "0/2 "},
    {"LoopCountedFrom0x1CWithLargeHeader",
     largeHeaderVgm(psgWrites({0xBF, 0xDF}) + bytes({0x62}), 2), sn7(3, {0xBF, 0xDF, 0x40}),
     "0/4 "},
    {"DataOffsetZeroMeans0x40", withField(vgm(psgWrites({0x9F})), 0x34, 0), sn7(0, {0x9F}), ""},
    {"DataOffsetIgnoredBefore150",
     withField(vgm(psgWrites({0x9F, 0xBF}), kNoLoop, 0x110), 0x34, 0x0E), sn7(0, {0x9F, 0xBF}),
     ""},
    {"DataOffsetPastEndOfFile", withField(vgm(psgWrites({0x9F})), 0x34, 0x100), sn7(0, {}),
     "[IGNORE 0x00],"},
    {"DataOffsetLargestValue", withField(vgm(psgWrites({0x9F})), 0x34, 0xFFFFFFFF), sn7(0, {}),
     "[IGNORE 0x00],"},
    {"LoopOffsetLargestValue", withField(vgm(psgWrites({0x9F})), 0x1C, 0xFFFFFFFF),
     sn7(0, {0x9F}), kLoopNotMet},
    {"FrameWaitAtLoopPointStartsRun", vgm(bytes({0x62, 0x62, 0x62}), 1), sn7(3, {0x40, 0x41}),
     "0/0 1/1 "},
    {"LoopInsideLongFrameRun", vgm(std::string(20, 0x62), 5), sn7(3, {0x44, 0x4E}), "4/0 14/5 "},
    {"LoopOnSixteenthFrameWait", vgm(std::string(17, 0x62), 16), sn7(3, {0x4F, 0x40}),
     "15/0 0/16 "},
    {"LoopInsideOperandNotMet", vgm(psgWrites({0x9F, 0xBF}), 1), sn7(0, {0x9F, 0xBF}),
     kLoopNotMet},
    {"LoopPastDataNotMet", vgm(psgWrites({0x9F}), 100), sn7(0, {0x9F}), kLoopNotMet},
    {"LoopAtEndOfDataNotMet", vgm(psgWrites({0x9F}), 2), sn7(0, {0x9F}), kLoopNotMet},
    {"LoopInHeaderNotMet", largeHeaderVgm(psgWrites({0xBF}), -0x40), sn7(0, {0xBF}), kLoopNotMet},
    {"LoopInsideSkippedCommandNotMet", vgm(bytes({0x51, 0x50, 0x9F, 0x50, 0xBF}), 1),
     sn7(0, {0xBF}), "[IGNORE 0x51]," + std::string(kLoopNotMet)},
    {"LoopAfterEndOfSoundDataNotMet", vgm(bytes({0x50, 0x9F, 0x66, 0x50, 0xBF}), 3),
     sn7(0, {0x9F}), kLoopNotMet},
    {"LoopOnSkippedCommandPointsAtNextCode", vgm(bytes({0x50, 0x9F, 0x52, 0x2B, 0x80, 0x62}), 2),
     sn7(3, {0x9F, 0x40}), "[IGNORE 0x52],0/5 "},
    // The sample clock at the loop point: its whole frames are coded before
    // the loop word is set, the part of a frame left is dropped.
    {"ClockFramesCodedBeforeLoopWord", vgm(sampleWait(735) + bytes({0x62}), 3),
     sn7(3, {0x40, 0x40}), "0/3 "},
    {"PartOfAFrameDroppedAtLoopPoint",
     vgm(sampleWait(700) + sampleWait(35) + psgWrites({0x9F}) + bytes({0x62}), 3),
     sn7(2, {0x9F, 0x40}), "0/8 "},
    {"LoopOnSampleWait", vgm(psgWrites({0x9F}) + sampleWait(735) + psgWrites({0xBF}), 2),
     sn7(3, {0x9F, 0x40, 0xBF}), ""},
    {"LoopOfSampleWaitsOnly", vgm(sampleWait(1470) + bytes({0x66}), 0), sn7(2, {0x41}), ""},
    {"LoopPointAt50Hz",
     at50Hz(vgm(sampleWait(882) + sampleWait(881) + psgWrites({0x9F}) + bytes({0x63}), 3)),
     sn7(3, {0x40, 0x9F, 0x40}), "0/8 "},
};

INSTANTIATE_TEST_SUITE_P(Header, HeaderAndLoop, testing::ValuesIn(kHeaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Loops that hold no wait code: a player would stay in one frame for ever.
// Refused after the notes, the output left as it was.
struct NoWaitCase {
  const char* name;
  std::string file;
  std::string notes;  // before the message
};

void PrintTo(const NoWaitCase& c, std::ostream* os) { *os << c.name; }

class LoopWithoutWait : public testing::TestWithParam<NoWaitCase> {};

const char kNoWait[] = "The loop holds no wait :";

TEST_P(LoopWithoutWait, RefusedOutputUntouched) {
  const NoWaitCase& c = GetParam();
  std::string before = "earlier stream";
  tunes::Conversion r = tunes::convert(c.file, &before);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, c.notes + kNoWait + r.inPath + "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.sn7, before);
  EXPECT_EQ(r.files, (std::vector<std::string>{"in.vgm", "out.sn7"}));
  tunes::Conversion quiet = tunes::convert(c.file, &before, {"-q"});
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(quiet.out, kNoWait + quiet.inPath + "\n");
  EXPECT_EQ(quiet.sn7, before);
}

const NoWaitCase kNoWaitCases[] = {
    {"WritesOnly", vgm(psgWrites({0x9F, 0xBF}), 0), ""},
    {"LoopOnEndCommand", vgm(bytes({0x62, 0x66}), 1), "0/0 "},
    {"LoopAtLastCommandOfStreamWithoutEnd", vgm(bytes({0x62, 0x70}), 1), "0/0 "},
    {"LoopAfterLastWait", vgm(bytes({0x62, 0x50, 0x9F}), 1), "0/0 "},
    {"LessThanAFrameInLoop", vgm(sampleWait(734) + psgWrites({0x9F}), 0), ""},
    {"PartOfAFrameBeforeLoopDropped", vgm(sampleWait(700) + sampleWait(35) + psgWrites({0x9F}), 3),
     ""},
    {"OneFrameAt60HzIsLessAt50Hz", at50Hz(vgm(sampleWait(735) + psgWrites({0x9F}), 0)), ""},
    {"OtherChipsOnly", vgm(bytes({0x62, 0x51, 0x62, 0x62, 0x4F, 0x00}), 1), "0/0 [IGNORE 0x51],"},
};

INSTANTIATE_TEST_SUITE_P(Loops, LoopWithoutWait, testing::ValuesIn(kNoWaitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// n PSG writes before the loop point put its first code at offset 2 + n;
// the loop holds one write and a frame wait.
std::string writesThenLoop(int writesBefore, const std::string& beforeLoop = "") {
  std::vector<int> values(static_cast<size_t>(writesBefore), 0x9F);
  std::string commands = psgWrites(values) + beforeLoop;
  long loopAt = static_cast<long>(commands.size());
  return vgm(commands + psgWrites({0xBF}) + bytes({0x62}), loopAt);
}

unsigned loopWordOf(const std::string& stream) {
  return static_cast<unsigned char>(stream[0]) | static_cast<unsigned char>(stream[1]) << 8;
}

TEST(LoopWord, LastOffsetThatFits) {
  std::string file = writesThenLoop(65533);
  tunes::Conversion r = tunes::convert(file);
  ASSERT_EQ(r.status, 0) << r.out.substr(0, 200);
  ASSERT_EQ(r.sn7.size(), 2u + 65533 + 2 + 1);
  EXPECT_EQ(loopWordOf(r.sn7), 0xFFFFu);
  EXPECT_EQ(r.out, "0/" + std::to_string(2 * 65533 + 2) + " " + summary(file.size(), r.sn7.size()));
}

TEST(LoopWord, FramesOfTheClockCountAtTheLoopPoint) {
  // 65532 writes and a frame's sample wait: the frame's code comes before
  // the loop word, which is then the last that fits.
  tunes::Conversion r = tunes::convert(writesThenLoop(65532, sampleWait(735)));
  ASSERT_EQ(r.status, 0) << r.out.substr(0, 200);
  EXPECT_EQ(loopWordOf(r.sn7), 0xFFFFu);
  EXPECT_EQ(static_cast<unsigned char>(r.sn7[0xFFFE]), 0x40);
}

// Refused at the loop point: before any note after it, and before the loop
// could be found to hold no wait.
struct BeyondCase {
  const char* name;
  std::string file;
};

void PrintTo(const BeyondCase& c, std::ostream* os) { *os << c.name; }

class LoopBeyondWord : public testing::TestWithParam<BeyondCase> {};

TEST_P(LoopBeyondWord, FailsAndLeavesOutput) {
  std::string before = "earlier stream";
  tunes::Conversion r = tunes::convert(GetParam().file, &before);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "The loop point is beyond 65535 bytes of output :" + r.inPath + "\n");
  EXPECT_EQ(r.sn7, before);
  EXPECT_EQ(r.files, (std::vector<std::string>{"in.vgm", "out.sn7"}));
}

std::string writesThenBareLoop(int writesBefore) {
  std::vector<int> values(static_cast<size_t>(writesBefore) + 1, 0x9F);
  return vgm(psgWrites(values) + bytes({0x62}), 2L * writesBefore);
}

const BeyondCase kBeyondCases[] = {
    {"OneWriteTooMany", writesThenLoop(65534)},
    {"FramesOfTheClockTooMany", writesThenLoop(65533, sampleWait(735))},
    {"LoopWithoutWaitToo", vgm(psgWrites(std::vector<int>(65535, 0x9F)), 2L * 65534)},
    {"NotesAfterTheLoopPointNotPrinted", writesThenBareLoop(65534)},
};

INSTANTIATE_TEST_SUITE_P(Loops, LoopBeyondWord, testing::ValuesIn(kBeyondCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoopWord, LongStreamWithEarlyLoopIsFine) {
  // The stream itself may pass 65535 bytes; only the loop word is 16-bit.
  std::vector<int> values(70000, 0x9F);
  std::string file = vgm(psgWrites(values) + bytes({0x62}), 0);
  tunes::Conversion r = tunes::convert(file);
  values.push_back(0x40);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.sn7, sn7(2, values));
  EXPECT_EQ(r.out, "0/140000 " + summary(file.size(), 70004));
}

}  // namespace
