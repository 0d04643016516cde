// How each VGM command becomes sn7 codes: small hand-made tunes, exact
// output bytes and exact console text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runner.hpp"
#include "tune_files.hpp"

namespace {

using runner::bytes;
using tunes::at50Hz;
using tunes::psgWrites;
using tunes::sampleWait;
using tunes::sn7;
using tunes::vgm;

std::string repeat(int byte, int count) {
  return std::string(static_cast<size_t>(count), static_cast<char>(byte));
}

using tunes::summary;

struct TranslationCase {
  const char* name;
  std::string file;
  std::string expectedSn7;
  std::string diagnostics;  // console text before the summary line
};

void PrintTo(const TranslationCase& c, std::ostream* os) { *os << c.name; }

class Translation : public testing::TestWithParam<TranslationCase> {};

TEST_P(Translation, GivesExactStreamAndConsole) {
  const TranslationCase& c = GetParam();
  tunes::Conversion r = tunes::convert(c.file);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(runner::hex(r.sn7), runner::hex(c.expectedSn7));
  EXPECT_EQ(r.out, c.diagnostics + tunes::silenceWarningFor(c.expectedSn7) +
                       summary(c.file.size(), c.expectedSn7.size()));
  EXPECT_EQ(r.err, "");
}

const TranslationCase kCommandCases[] = {
    {"PsgLatchKept", vgm(psgWrites({0x9F})), sn7(0, {0x9F}), ""},
    {"PsgDataKept", vgm(psgWrites({0x3F})), sn7(0, {0x3F}), ""},
    {"PsgDataLosesBit6", vgm(psgWrites({0x7F})), sn7(0, {0x3F}), ""},
    {"SingleFrameWait50Hz", vgm(bytes({0x63})), sn7(0, {0x40}), "0/0 "},
    {"MixedFrameWaitsOneCode", vgm(bytes({0x62, 0x63, 0x62})), sn7(0, {0x42}), "2/0 "},
    {"TwentyFrameWaitsSplitAtSixteen", vgm(psgWrites({0x9F}) + repeat(0x62, 20)),
     sn7(0, {0x9F, 0x4F, 0x43}), "15/2 3/18 "},
    {"RunsAfterOtherCommandsCountPositions",
     vgm(bytes({0x62, 0x50, 0x9F, 0x63, 0x63, 0x61, 0x11, 0x00, 0x62})),
     sn7(0, {0x40, 0x9F, 0x41, 0x40}), "0/0 1/3 0/8 "},
    {"LoopAtFirstCommand", vgm(psgWrites({0x9F, 0xBF}) + bytes({0x62}), 0),
     sn7(2, {0x9F, 0xBF, 0x40}), "0/4 "},
    {"LoopOnSilentCommandPointsAtNextCode", vgm(bytes({0x50, 0x9F, 0x70, 0x50, 0xBF, 0x62}), 2),
     sn7(3, {0x9F, 0xBF, 0x40}), "0/5 "},
    {"LoopOnFrameWaitAfterWrites", vgm(psgWrites({0x9F, 0xBF}) + bytes({0x62, 0x62}), 4),
     sn7(4, {0x9F, 0xBF, 0x41}), "1/4 "},
    {"EndOfSoundDataStopsWalk", vgm(bytes({0x50, 0x9F, 0x66, 0x50, 0xBF, 0x62})), sn7(0, {0x9F}),
     ""},
    {"StreamWithoutEndCommandStillEnds", vgm(psgWrites({0x9F, 0x80, 0x05})),
     sn7(0, {0x9F, 0x80, 0x05}), ""},
    {"GameGearStereoSilent", vgm(bytes({0x4F, 0xFF, 0x50, 0x9F})), sn7(0, {0x9F}), ""},
    {"MeaninglessByteReported", vgm(bytes({0x00, 0x50, 0x9F, 0x65})), sn7(0, {0x9F}),
     "[IGNORE 0x00],[IGNORE 0x65],"},
    {"HeaderOnlyReadsZeroCommand", vgm(""), sn7(0, {}), "[IGNORE 0x00],"},
    {"WriteAtLastByteReadsZeroOperand", vgm(bytes({0x50, 0x9F, 0x50})), sn7(0, {0x9F, 0x00}), ""},
    {"FrameRunEndsAtEndOfData", vgm(repeat(0x62, 3)), sn7(0, {0x42}), "2/0 "},
};

INSTANTIATE_TEST_SUITE_P(Commands, Translation, testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

std::string ignored(int command, int count) {
  char note[32];
  std::snprintf(note, sizeof note, "[IGNORE 0x%02X],", command);
  std::string notes;
  for (int i = 0; i < count; ++i) notes += note;
  return notes;
}

std::string repeatText(const std::string& text, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

std::vector<int> sixteens(int count, std::vector<int> after) {
  std::vector<int> codes(static_cast<size_t>(count), 0x4F);
  codes.insert(codes.end(), after.begin(), after.end());
  return codes;
}

// Sample waits: 0x61 nn nn, 0x70-0x7F (1 to 16 samples) and 0x80-0x8F (a
// sample-chip write, then 0 to 15 samples) add to a clock; its whole frames
// (735 samples, 882 when the rate field says 50) become wait codes just
// before the next code, 0x4F for each 16 frames and 0x40 + r - 1 for the r
// left; the part of a frame left at the end is dropped. Frame waits
// (0x62, 0x63) keep their own codes.
const TranslationCase kSampleWaitCases[] = {
    {"OneFrame", vgm(sampleWait(735)), sn7(0, {0x40}), ""},
    {"PartsOfAFrameAddUpBeforeTheNextWrite",
     vgm(sampleWait(734) + psgWrites({0x9F}) + sampleWait(1) + psgWrites({0xBF})),
     sn7(0, {0x9F, 0x40, 0xBF}), ""},
    {"TwoOneFrameWaitsOneCode", vgm(sampleWait(735) + sampleWait(735)), sn7(0, {0x41}), ""},
    {"SixteenFramesInOneWait", vgm(sampleWait(16 * 735)), sn7(0, {0x4F}), ""},
    {"SeventeenFramesInOneWait", vgm(sampleWait(17 * 735)), sn7(0, {0x4F, 0x40}), ""},
    {"SeventeenSamplesAloneNothing", vgm(sampleWait(17)), sn7(0, {}), ""},
    {"FiveHundredFortyFourSamplesAloneNothing", vgm(sampleWait(544)), sn7(0, {}), ""},
    {"SixteenSamplesAloneNothing", vgm(sampleWait(16)), sn7(0, {}), ""},
    {"ShortWaitsAddUp", vgm(repeat(0x7F, 46)), sn7(0, {0x40}), ""},  // 736 samples
    {"ShortWaitsOneToSixteenSamples", vgm(bytes({0x70, 0x75, 0x7F, 0x50, 0x9F})), sn7(0, {0x9F}),
     ""},  // 23 samples
    {"SampleChipWritesWaitAndAreNoted", vgm(repeat(0x8F, 49)), sn7(0, {0x40}), ignored(0x8F, 49)},
    {"SampleChipWriteWithoutWait", vgm(repeat(0x80, 800) + bytes({0x70})), sn7(0, {}),
     ignored(0x80, 800)},
    {"FrameAt50HzIs882Samples", at50Hz(vgm(sampleWait(882))), sn7(0, {0x40}), ""},
    {"Samples881At50HzNothing", at50Hz(vgm(sampleWait(881))), sn7(0, {}), ""},
    {"Samples735At50HzNothing", at50Hz(vgm(sampleWait(735))), sn7(0, {}), ""},
    {"OtherRatesTake735", tunes::withField(vgm(sampleWait(735)), 0x24, 30), sn7(0, {0x40}), ""},
    {"FramesBeforeAFrameWaitCodedOnTheirOwn",
     vgm(sampleWait(1470) + bytes({0x62}) + psgWrites({0x9F})), sn7(0, {0x41, 0x40, 0x9F}), "0/3 "},
    {"OneFrameThenAFrameWait", vgm(sampleWait(735) + bytes({0x62})), sn7(0, {0x40, 0x40}), "0/3 "},
    {"FrameWaitRunNeitherReadsNorClearsTheClock",
     vgm(sampleWait(700) + bytes({0x62, 0x62}) + sampleWait(35) + psgWrites({0x9F})),
     sn7(0, {0x41, 0x40, 0x9F}), "1/3 "},
    {"FramesBeforeTheEndCode", vgm(psgWrites({0x9F}) + sampleWait(1470) + bytes({0x66, 0x62})),
     sn7(0, {0x9F, 0x41}), ""},
    {"LongestWait", vgm(sampleWait(65535)), sn7(0, sixteens(5, {0x48})), ""},  // 89 frames
    {"ClockAddsUpPastOneCommand", vgm(repeatText(sampleWait(65535), 20) + psgWrites({0x9F})),
     sn7(0, sixteens(111, {0x46, 0x9F})), ""},  // 1783 frames
    {"FrameWaitsAlike50Hz", at50Hz(vgm(bytes({0x62, 0x50, 0x9F, 0x63, 0x62}))),
     sn7(0, {0x40, 0x9F, 0x41}), "0/0 1/3 "},
    {"FrameWaitsAlike60Hz", vgm(bytes({0x62, 0x50, 0x9F, 0x63, 0x62})), sn7(0, {0x40, 0x9F, 0x41}),
     "0/0 1/3 "},
};

INSTANTIATE_TEST_SUITE_P(SampleWaits, Translation, testing::ValuesIn(kSampleWaitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Commands for other chips are stepped over whole: their operands, here
// bytes that would read as frame waits, never become codes.
struct OtherChipCase {
  int command;
  int length;  // command byte included
  unsigned version;
};

void PrintTo(const OtherChipCase& c, std::ostream* os) {
  *os << "command 0x" << std::hex << c.command << " version 0x" << c.version;
}

class OtherChipCommand : public testing::TestWithParam<OtherChipCase> {};

TEST_P(OtherChipCommand, SkippedWholeWithOneDiagnostic) {
  const OtherChipCase& c = GetParam();
  std::string commands = bytes({c.command}) + repeat(0x62, c.length - 1) + psgWrites({0x9F});
  std::string file = vgm(commands, tunes::kNoLoop, c.version);
  tunes::Conversion r = tunes::convert(file);
  char diagnostic[32];
  std::snprintf(diagnostic, sizeof diagnostic, "[IGNORE 0x%02X],", c.command);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(runner::hex(r.sn7), runner::hex(sn7(0, {0x9F})));
  EXPECT_EQ(r.out, diagnostic + summary(file.size(), 4));
}

const OtherChipCase kOtherChips[] = {
    {0x30, 2, 0x160}, {0x3F, 2, 0x160},  // second SN76489, Game Gear stereo
    {0x40, 3, 0x160}, {0x4E, 3, 0x171},  // Mikey and others, 1.60 on
    {0x40, 2, 0x151}, {0x4E, 2, 0x110},  // reserved one-operand range before 1.60
    {0x51, 3, 0x150}, {0x52, 3, 0x150}, {0x53, 3, 0x150}, {0x5F, 3, 0x150},
    {0x64, 4, 0x150}, {0x68, 12, 0x160}, {0x80, 1, 0x150}, {0x8F, 1, 0x150},
    {0x90, 5, 0x160}, {0x91, 5, 0x160}, {0x92, 6, 0x160}, {0x93, 11, 0x160},
    {0x94, 2, 0x160}, {0x95, 5, 0x160}, {0xA0, 3, 0x151}, {0xBF, 3, 0x151},
    {0xC0, 4, 0x151}, {0xDF, 4, 0x151}, {0xE0, 5, 0x151}, {0xFF, 5, 0x151},
    {0x2F, 1, 0x150}, {0x69, 1, 0x150}, {0x6F, 1, 0x150}, {0x96, 1, 0x160},
    {0x9F, 1, 0x160},
};

INSTANTIATE_TEST_SUITE_P(Lengths, OtherChipCommand, testing::ValuesIn(kOtherChips));

TEST(DataBlock, SkippedWholeByItsSize) {
  // 0x67 0x66 type size32, then the block: bytes that would read as writes.
  std::string commands = bytes({0x67, 0x66, 0x00, 0x04, 0x00, 0x00, 0x00, 0x50, 0x9F, 0x62, 0x62}) +
                         psgWrites({0xBF});
  std::string file = vgm(commands);
  tunes::Conversion r = tunes::convert(file);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(runner::hex(r.sn7), runner::hex(sn7(0, {0xBF})));
  EXPECT_EQ(r.out, "[IGNORE 0x67]," + summary(file.size(), 4));
}

TEST(DataBlock, SizePastEndOfDataEndsStream) {
  for (unsigned long size : {0x20UL, 0x7FFFFFFFUL, 0xFFFFFFF9UL, 0xFFFFFFFFUL}) {
    std::string commands = psgWrites({0x9F}) + bytes({0x67, 0x66, 0x00}) + std::string(4, '\0') +
                           psgWrites({0xBF});
    runner::putLe32(commands, 5, size);
    std::string file = vgm(commands);
    tunes::Conversion r = tunes::convert(file);
    EXPECT_EQ(r.status, 0) << size;
    EXPECT_EQ(runner::hex(r.sn7), runner::hex(sn7(0, {0x9F}))) << size;
    EXPECT_EQ(r.out, "[IGNORE 0x67]," + summary(file.size(), 4)) << size;
  }
}

TEST(DataBlock, HeaderCutShortByEndOfFile) {
  // The size field itself runs past the end: it reads as zeros.
  std::string file = vgm(psgWrites({0x9F}) + bytes({0x67, 0x66, 0x00, 0x01}));
  tunes::Conversion r = tunes::convert(file);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(runner::hex(r.sn7), runner::hex(sn7(0, {0x9F})));
  EXPECT_EQ(r.out, "[IGNORE 0x67]," + summary(file.size(), 4));
}

}  // namespace

namespace {

// Frame waits at positions across every digit count, reached with commands
// that make no code in between; the notes give each position exactly.
TEST(Diagnostics, PositionsOfEveryWidth) {
  std::string commands;
  std::string expected;
  const size_t positions[] = {0,     8,      10,     98,      100,     998,     1000,
                              9998,  10000,  65534,  65536,   99998,   100000,  999998,
                              1000000, 9999998, 10000000};
  for (size_t position : positions) {
    // Filled with Game Gear stereo settings, which make no code, and one
    // wait of a sample when the gap is odd.
    size_t gap = position - commands.size();
    for (size_t i = 0; i < gap / 2; ++i) commands += bytes({0x4F, 0xFF});
    if (gap % 2) commands.push_back(0x70);
    commands.push_back(0x62);
    expected += "0/" + std::to_string(position) + " ";
  }
  std::string file = tunes::vgm(commands);
  tunes::Conversion r = tunes::convert(file);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.sn7, tunes::sn7(0, std::vector<int>(std::size(positions), 0x40)));
  EXPECT_EQ(r.out, expected + tunes::kSilence + summary(file.size(), std::size(positions) + 3));
}

// Stores bytes at a file offset, leaving any gap before it as a hole.
void putAt(const std::string& path, size_t offset, const std::string& data) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(data.data(), static_cast<std::streamsize>(data.size()));
  ASSERT_TRUE(file.flush());
}

// A data block of the given size at stream position at, as a command.
std::string dataBlock(size_t at, size_t end) {
  std::string block = bytes({0x67, 0x66, 0x00, 0, 0, 0, 0});
  runner::putLe32(block, 3, end - at - 7);
  return block;
}

TEST(Diagnostics, PositionsPastTenMillion) {
  // Data blocks skip to the largest eight-digit position and past it; the
  // file is sparse.
  runner::TempDir dir;
  std::string path = dir.file("in.vgm");
  const size_t first = 99999999, second = 123456789;
  runner::writeFile(path, tunes::vgm(bytes({0x63}) + dataBlock(1, first)));
  putAt(path, 0x40 + first, bytes({0x62}) + dataBlock(first + 1, second));
  putAt(path, 0x40 + second, bytes({0x62, 0x62, 0x50, 0x9F}));
  runner::Result r = runner::run(tunes::tunepress(), {path, dir.file("out.sn7")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "0/0 [IGNORE 0x67],0/99999999 [IGNORE 0x67],1/123456789 " +
                       summary(0x40 + second + 4, 7));
  EXPECT_EQ(runner::readFile(dir.file("out.sn7")), tunes::sn7(0, {0x40, 0x40, 0x41, 0x9F}));
}

}  // namespace
