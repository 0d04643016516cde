// Real VGM files from trackers, rippers and loggers: the streams must hold
// what a player relies on, and last as long as the files' own waits say.
// The expectations come from a separate walk over each file
// (vgm_reference), itself checked against the files' known facts and their
// headers' lengths.
#include <gtest/gtest.h>

#include "runner.hpp"
#include "tune_files.hpp"
#include "vgm_reference.hpp"

namespace {

// Facts of each file, as recorded beside the files: where its commands
// start, how many SN76489 writes and other chips' commands it holds, its
// sample waits (0x61) and frame waits (0x62, 0x63), and the file offset of
// its loop point (0: none).
struct RealTune {
  const char* file;
  size_t streamStart;
  size_t psgWrites;
  size_t otherCommands;
  size_t waits61, waits62, waits63;
  size_t loopAt;
};

void PrintTo(const RealTune& t, std::ostream* os) { *os << t.file; }

const RealTune kRealTunes[] = {
    {"candykid_mus_candykid.vgm", 0x40, 4179, 0, 0, 2796, 0, 0},
    {"candykid_mus_level.vgm", 0x40, 384, 0, 0, 229, 0, 0},
    {"candykid_sfx_over.vgm", 0x40, 48, 0, 0, 0, 64, 0},
    {"candykid_sfx_death01.vgm", 0x40, 28, 0, 0, 0, 24, 0},
    {"smslinux_z80_heart_on_fire.vgm", 0x40, 39749, 0, 224, 8079, 0, 0x42},
    {"smslinux_sfx_stevepro.vgm", 0x40, 64, 0, 2, 51, 0, 0x42},
    {"smslinux_buildingblocks_music.vgm", 0x40, 1170, 0, 0, 0, 854, 0},
    {"platformexplorer_sfx_gem.vgm", 0x40, 21, 0, 0, 16, 0, 0},
    {"mml2vgm_testDCSG.vgm", 0x100, 19, 0, 16, 0, 0, 0},
    {"mml2vgm_testDCSGPCM.vgm", 0x100, 12, 1 + 7, 5, 0, 0, 0},
    {"mml2vgm_testOPLL.vgm", 0xB0, 0, 29, 4, 0, 0, 0},
    {"mml2vgm_T0100_YM2612_Ch.vgm", 0xB0, 0, 186 + 120, 16, 0, 0, 0},
    {"mml2vgm_T0101_YM2612_PCMCh.vgm", 0xB0, 0, 40 + 66 + 1 + 16, 27, 0, 0, 0},
    {"mml2vgm_testDCSGSecondary.vgm", 0x80, 106, 54, 80, 0, 0, 0},
    {"mml2vgm_testFMSecondary.vgm", 0x80, 0, 550 + 252 + 483 + 228, 256, 0, 0, 0x1CD},
    {"sgdk_Singularity.vgm", 0x80, 11337, 21655 + 9740 + 1 + 2852, 0, 0, 9462, 0x33E6B},
    {"sgdk_pantry.vgm", 0x80, 7034, 26070 + 27918 + 7 + 636, 203, 0, 6754, 0x10D7C},
    {"sgdk_City_Lights_Act_2.vgm", 0x80, 16649, 8690 + 5631 + 1 + 2177, 0, 0, 6461, 0x42C9F},
};

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

using tunes::summary;

class RealTuneTest : public testing::TestWithParam<RealTune> {
 protected:
  void SetUp() override { SKIP_WITHOUT_FIXTURES(); }

  std::string file() const {
    return runner::readFile(runner::fixture(std::string("real/vgm/") + GetParam().file));
  }
};

TEST_P(RealTuneTest, ReferenceWalkAgreesWithKnownFacts) {
  const RealTune& t = GetParam();
  reference::Walk w = reference::walk(file());
  EXPECT_EQ(w.streamStart, t.streamStart);
  EXPECT_EQ(w.psg.size(), t.psgWrites);
  EXPECT_EQ(w.otherCommands, t.otherCommands);
  EXPECT_EQ(w.waits61, t.waits61);
  EXPECT_EQ(w.waits62, t.waits62);
  EXPECT_EQ(w.waits63, t.waits63);
  EXPECT_EQ(w.hasLoop, t.loopAt != 0);
  EXPECT_TRUE(w.endCommandSeen);
}

// The header's count of samples in the whole tune (at 0x18) against the
// frames the reference finds: a tune lasts its frames, and less than a
// frame more for each stretch (before the loop, from it) whose end drops
// the part of a frame left. The header counts a frame wait of the other
// rate (0x62 in a 50 Hz tune, 0x63 in a 60 Hz one, as one real tune has)
// at that rate's length, while the stream makes it one frame of the tune's.
TEST_P(RealTuneTest, ReferenceFramesAgreeWithHeaderLength) {
  std::string f = file();
  reference::Walk w = reference::walk(f);
  const bool fifty = w.frameSamples == 882;
  const long long otherRate = static_cast<long long>(fifty ? w.waits62 : w.waits63);
  const long long otherSamples = fifty ? 735 : 882;
  unsigned long long total = 0;
  for (int i = 3; i >= 0; --i) total = total << 8 | static_cast<unsigned char>(f[0x18 + i]);
  // (A header may count a few samples short, as one here does.)
  long long played = static_cast<long long>(w.frames() * w.frameSamples) +
                     otherRate * (otherSamples - static_cast<long long>(w.frameSamples));
  long long left = static_cast<long long>(total) - played;
  EXPECT_GE(left, -4);
  EXPECT_LT(left, (w.hasLoop ? 2 : 1) * static_cast<long long>(w.frameSamples));
}

// Frames a stretch of sn7 codes lasts: a wait code 0x40 + k, k + 1 frames.
unsigned long long framesOf(const std::string& s, size_t from, size_t to) {
  unsigned long long frames = 0;
  for (size_t at = from; at < to; ++at) {
    auto code = static_cast<unsigned char>(s[at]);
    if (code >= 0x40 && code <= 0x5F) frames += code - 0x40 + 1;
  }
  return frames;
}

bool isWrite(unsigned char code) { return code < 0x40 || code >= 0x80; }

// Checks what a player relies on in the stream made from file.
void expectPlayableStream(const std::string& f, const tunes::Conversion& r) {
  reference::Walk w = reference::walk(f);
  ASSERT_EQ(r.status, 0) << r.out.substr(0, 200);
  const std::string& s = r.sn7;
  ASSERT_GE(s.size(), 3u);

  // Console: one note per other chip's command, no loop warning, the
  // summary at the end.
  EXPECT_EQ(count(r.out, "[IGNORE 0x"), w.otherCommands);
  EXPECT_EQ(count(r.out, "warning"), 0u);
  std::string tail = summary(f.size(), s.size());
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);

  // One end code, last; no codes 0x50-0x7F.
  EXPECT_EQ(static_cast<unsigned char>(s.back()), 0x60);
  std::vector<unsigned char> psg;
  for (size_t at = 2; at + 1 < s.size(); ++at) {
    auto code = static_cast<unsigned char>(s[at]);
    ASSERT_FALSE(code >= 0x50 && code <= 0x7F) << "code 0x" << std::hex << +code << " at " << at;
    if (isWrite(code)) psg.push_back(code);
  }
  // The SN76489 writes are exactly the file's, in order.
  EXPECT_TRUE(psg == w.psg) << "writes: " << psg.size() << " expected " << w.psg.size();

  // The stream lasts as many frames as the file's waits make.
  EXPECT_EQ(framesOf(s, 2, s.size() - 1), w.frames());

  // The loop word points at the loop: from there on come the writes from
  // the loop point, and the frames the loop lasts, which are not none.
  unsigned loopWord = static_cast<unsigned char>(s[0]) | static_cast<unsigned char>(s[1]) << 8;
  ASSERT_EQ(loopWord != 0, w.hasLoop);
  if (!w.hasLoop) return;
  ASSERT_GE(loopWord, 2u);
  ASSERT_LT(loopWord, s.size());
  size_t writesFromLoop = 0;
  for (size_t at = loopWord; at + 1 < s.size(); ++at) writesFromLoop += isWrite(s[at]);
  EXPECT_EQ(writesFromLoop, w.psgFromLoop);
  EXPECT_EQ(framesOf(s, loopWord, s.size() - 1), w.frames(w.fromLoop));
  EXPECT_GT(w.frames(w.fromLoop), 0u);
}

TEST_P(RealTuneTest, StreamHoldsWhatPlayerNeeds) {
  std::string f = file();
  expectPlayableStream(f, tunes::convert(f));
}

TEST_P(RealTuneTest, GzippedGivesSameStream) {
  std::string f = file();
  tunes::Conversion plain = tunes::convert(f);
  tunes::Conversion packed = tunes::convert(tunes::gzip(f));
  EXPECT_EQ(packed.status, 0);
  EXPECT_TRUE(packed.sn7 == plain.sn7);
  EXPECT_TRUE(packed.out == plain.out);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealTuneTest, testing::ValuesIn(kRealTunes),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           name = name.substr(0, name.size() - 4);
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST(BundledSample, LoopsAtItsLoopPoint) {
  std::string f = runner::readFile(TUNEPRESS_SAMPLE);
  reference::Walk w = reference::walk(f);
  EXPECT_TRUE(w.hasLoop);
  EXPECT_TRUE(w.endCommandSeen);
  EXPECT_EQ(w.otherCommands, 0u);
  tunes::Conversion r = tunes::convert(f);
  expectPlayableStream(f, r);
  EXPECT_NE(r.sn7.substr(0, 2), std::string(2, '\0'));
}

// Commands 0x40-0x4E take one operand byte in files before version 1.60 and
// two from 1.60 on; operands that read as a frame wait and a write show a
// walk that takes another length. tunepress and the reference walk agree
// with the writes put in.
TEST(MadeFiles, ReservedCommandsTakeTheirVersionsLength) {
  for (unsigned version : {0x101u, 0x151u, 0x160u, 0x171u}) {
    std::string commands = tunes::psgWrites({0x9F});
    std::vector<unsigned char> written = {0x9F};
    for (int c = 0x40; c <= 0x4E; ++c) {
      int value = 0x80 | (c & 0x0F);
      commands += runner::bytes({c, 0x62}) + (version >= 0x160 ? runner::bytes({0x50}) : "");
      commands += tunes::psgWrites({value}) + runner::bytes({0x62});
      written.push_back(static_cast<unsigned char>(value));
    }
    std::string f = tunes::vgm(commands + runner::bytes({0x66}), tunes::kNoLoop, version);
    reference::Walk w = reference::walk(f);
    EXPECT_TRUE(w.psg == written) << "version 0x" << std::hex << version;
    EXPECT_EQ(w.otherCommands, 15u);
    expectPlayableStream(f, tunes::convert(f));
  }
}

}  // namespace
