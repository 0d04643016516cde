// Where the command stream starts (the data offset field), and the loop
// point: when it is met, when it is not, and when it does not fit the word.
#include <gtest/gtest.h>

#include "runner.hpp"
#include "tune_files.hpp"

namespace {

using runner::bytes;
using tunes::kNoLoop;
using tunes::psgWrites;
using tunes::sn7;
using tunes::vgm;

const char kLoopNotMet[] = "warning, the loop point was not met.\n";

std::string summary(size_t vgmLength, size_t sn7Length) {
  return "vgm = " + std::to_string(vgmLength) + ", sn7 = " + std::to_string(sn7Length) + "\n";
}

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
  EXPECT_EQ(r.out, c.console + summary(c.file.size(), c.expectedSn7.size()));
}

std::string withField(std::string file, size_t at, unsigned long value) {
  runner::putLe32(file, at, value);
  return file;
}

const HeaderCase kHeaderCases[] = {
    {"DataOffsetMovesStream", largeHeaderVgm(psgWrites({0xBF})), sn7(0, {0xBF}), ""},
    {"PositionsCountFromStreamStart", largeHeaderVgm(bytes({0x50, 0xBF, 0x62})),
     sn7(0, {0xBF, 0x40}), "0/2 "},
    {"LoopCountedFrom0x1CWithLargeHeader", largeHeaderVgm(psgWrites({0xBF, 0xDF}), 2),
     sn7(3, {0xBF, 0xDF}), ""},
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
};

INSTANTIATE_TEST_SUITE_P(Header, HeaderAndLoop, testing::ValuesIn(kHeaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// n PSG writes before the loop point put its first code at offset 2 + n.
std::string writesThenLoop(int writesBefore) {
  std::vector<int> values(static_cast<size_t>(writesBefore) + 1, 0x9F);
  return vgm(psgWrites(values), 2L * writesBefore);
}

TEST(LoopWord, LastOffsetThatFits) {
  std::string file = writesThenLoop(65533);
  tunes::Conversion r = tunes::convert(file);
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.sn7.size(), 2u + 65534 + 1);
  EXPECT_EQ(static_cast<unsigned char>(r.sn7[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(r.sn7[1]), 0xFF);
  EXPECT_EQ(r.out, summary(file.size(), r.sn7.size()));
}

TEST(LoopWord, BeyondSixteenBitsFailsAndLeavesOutput) {
  std::string before = "earlier stream";
  tunes::Conversion r = tunes::convert(writesThenLoop(65534), &before);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "The loop point is beyond 65535 bytes of output :" + r.inPath + "\n");
  EXPECT_EQ(r.sn7, before);
}

TEST(LoopWord, LongStreamWithEarlyLoopIsFine) {
  // The stream itself may pass 65535 bytes; only the loop word is 16-bit.
  std::vector<int> values(70000, 0x9F);
  std::string file = vgm(psgWrites(values), 0);
  tunes::Conversion r = tunes::convert(file);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.sn7, sn7(2, values));
  EXPECT_EQ(r.out, summary(file.size(), 70003));
}

}  // namespace
