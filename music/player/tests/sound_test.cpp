// smsplay's sound: WAV files recorded headless in MAME, checked against the
// tune's length in frames; the same cartridge heard in mednafen; and the
// installed smsplay finding the player's code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "console.hpp"
#include "runner.hpp"
#include "timeline.hpp"
#include "tools.hpp"

namespace {

const double framesPerSecond = 3579545.0 / (228.0 * 262.0);  // NTSC

struct Wav {
  unsigned channels = 0, rate = 0, bits = 0;
  std::vector<int16_t> samples;  // interleaved
  size_t frames() const { return channels ? samples.size() / channels : 0; }
};

unsigned le(const std::string& s, size_t at, int bytes) {
  unsigned v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

// The 44-byte header smsplay writes, then the samples.
Wav readWav(const std::string& path) {
  std::string b = runner::readFile(path);
  Wav w;
  if (b.size() < 44 || b.compare(0, 4, "RIFF") || b.compare(8, 8, "WAVEfmt ") || b.compare(36, 4, "data"))
    return w;
  EXPECT_EQ(le(b, 20, 2), 1u);  // PCM
  EXPECT_EQ(le(b, 4, 4), b.size() - 8);
  EXPECT_EQ(le(b, 40, 4), b.size() - 44);
  w.channels = le(b, 22, 2);
  w.rate = le(b, 24, 4);
  w.bits = le(b, 34, 2);
  for (size_t at = 44; at + 1 < b.size(); at += 2) w.samples.push_back(static_cast<int16_t>(le(b, at, 2)));
  return w;
}

// Sample frames from the first to the last louder than `level`, as frames
// of the console (-1 when all quiet).
double soundingFrames(const Wav& w, int level) {
  size_t first = SIZE_MAX, last = 0;
  for (size_t i = 0; i < w.samples.size(); ++i)
    if (std::abs(w.samples[i]) > level) {
      first = std::min(first, i / w.channels);
      last = i / w.channels;
    }
  if (first == SIZE_MAX) return -1;
  return (last - first) * framesPerSecond / w.rate;
}

std::string convert(const std::string& fixture, const runner::TempDir& dir) {
  std::string sn7 = dir.file("tune.sn7");
  runner::Result r = runner::run(TUNEPRESS_BIN, {"-q", runner::fixture("real/vgm/" + fixture), sn7});
  EXPECT_EQ(r.status, 0) << r.out;
  return sn7;
}

TEST(SmsplayWav, RealTuneLastsItsFrames) {
  SKIP_WITHOUT_FIXTURES();
  std::string missing = consoleMissing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  runner::TempDir dir;
  std::string sn7 = convert("candykid_mus_level.vgm", dir), wav = dir.file("level.wav");
  runner::Result r = runner::run(SMSPLAY_BIN, {"--wav", wav, sn7});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  // No loop: the whole tune and the frame of its closing silence.
  Timeline t = vgmTimeline(runner::readFile(runner::fixture("real/vgm/candykid_mus_level.vgm")));
  ASSERT_FALSE(t.loops);
  double frames = static_cast<double>(t.endFrame + 1);
  Wav w = readWav(wav);
  ASSERT_EQ(w.channels, 2u);
  ASSERT_EQ(w.bits, 16u);
  ASSERT_EQ(w.rate, 44100u);
  EXPECT_NEAR(static_cast<double>(w.frames()), frames / framesPerSecond * w.rate, 1.0)
      << frames << " frames of the tune";
  EXPECT_GT(soundingFrames(w, 200), frames - 60) << "the tune sounds through its recording";
}

TEST(SmsplayWav, SecondsAskedForALoopingTune) {
  SKIP_WITHOUT_FIXTURES();
  std::string missing = consoleMissing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  runner::TempDir dir;
  std::string sn7 = convert("smslinux_sfx_stevepro.vgm", dir), wav = dir.file("fx.wav");
  runner::writeFile(wav, "old");
  runner::Result r = runner::run(SMSPLAY_BIN, {"--wav", wav, "--seconds", "2.5", sn7});
  ASSERT_EQ(r.status, 0) << r.err;
  Wav w = readWav(wav);
  EXPECT_EQ(w.frames(), 110250u);
  EXPECT_GT(soundingFrames(w, 200), 30);
}

// A tone for 30 frames, then silence: mednafen plays the cartridge.
TEST(SmsplayRom, PlaysInMednafen) {
  std::string missing = playerCodeMissing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  std::string mednafen = tools::path("mednafen");
  if (mednafen.empty()) GTEST_SKIP() << tools::missing({"mednafen"});
  runner::TempDir dir;
  std::string sn7 = dir.file("tone.sn7"), rom = dir.file("tone.sms"), wav = dir.file("tone.wav");
  runner::writeFile(sn7, runner::bytes({0x00, 0x00, 0x8E, 0x0F, 0x90, 0x5D, 0x9F, 0x40, 0x60}));
  ASSERT_EQ(runner::run(SMSPLAY_BIN, {"--rom", rom, sn7}).status, 0);
  runner::Result r = runner::run(
      "/usr/bin/env", {"MEDNAFEN_HOME=" + dir.path().string(), "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                       "timeout", "-s", "INT", "-k", "5", "3", mednafen, "-force_module", "sms",
                       "-sound", "1", "-sound.driver", "sdl", "-video.driver", "softfb", "-video.fs", "0",
                       "-soundrecord", wav, rom});
  ASSERT_TRUE(r.status == 124 || r.status == 0) << r.out << r.err;
  Wav w;
  {
    std::string b = runner::readFile(wav);
    // mednafen's header may carry more chunks: find the samples by "data".
    size_t data = b.find("data");
    ASSERT_NE(data, std::string::npos);
    w.channels = le(b, 22, 2);
    w.rate = le(b, 24, 4);
    for (size_t at = data + 8; at + 1 < b.size(); at += 2) w.samples.push_back(static_cast<int16_t>(le(b, at, 2)));
  }
  ASSERT_GT(w.rate, 0u);
  EXPECT_NEAR(soundingFrames(w, 100), 30, 3);
}

TEST(SmsplayInstalled, FindsThePlayerInShare) {
  std::string missing = playerCodeMissing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  runner::TempDir dir;
  std::string prefix = dir.file("prefix");
  // The player's part of the install (the whole project's needs every program built).
  runner::Result inst =
      runner::run(CMAKE_COMMAND, {"-DCMAKE_INSTALL_PREFIX=" + prefix, "-P", PLAYER_BUILD_DIR "/cmake_install.cmake"});
  ASSERT_EQ(inst.status, 0) << inst.out << inst.err;
  std::string share = prefix + "/share/smsconv/player/";
  for (const char* file : {"sn7play.s", "sn7play.h", "sn7play.rel", "smsplay-rom.bin", "sn7play-music.rel",
                           "smsplay-rom-music.bin", "README.md", "rom/crt0.s", "rom/main.c", "mame/sn7tap/init.lua",
                           "mame/sn7tap/plugin.json"})
    EXPECT_TRUE(runner::exists(share + file)) << file;
  std::string sn7 = dir.file("t.sn7");
  runner::writeFile(sn7, runner::bytes({0x00, 0x00, 0x9F, 0x40, 0x60}));
  ASSERT_EQ(runner::run(prefix + "/bin/smsplay", {"--rom", dir.file("installed.sms"), sn7}).status, 0);
  ASSERT_EQ(runner::run(SMSPLAY_BIN, {"--rom", dir.file("built.sms"), sn7}).status, 0);
  EXPECT_EQ(runner::readFile(dir.file("installed.sms")), runner::readFile(dir.file("built.sms")));
}

}  // namespace
