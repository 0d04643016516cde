// The music-only build of the player (sn7play-music.rel, SN7_EFFECTS = 0)
// defines the music's calls and none of the effect, attenuation and pause
// calls, so a game that calls one of those does not link with it.
#include <gtest/gtest.h>

#include <regex>

#include "console.hpp"
#include "runner.hpp"

namespace {

const std::vector<std::string> musicCalls = {"_sn7_play", "_sn7_play_banked", "_sn7_stop", "_sn7_frame",
                                             "_sn7_playing"};
const std::vector<std::string> effectCalls = {"_sn7_sfx_play",    "_sn7_sfx_stop", "_sn7_sfx_playing",
                                              "_sn7_attenuation", "_sn7_pause",    "_sn7_resume"};

// Whether the assembler's symbol file lists `name` as a global defined in
// the object ("GR": global, relocatable).
bool defines(const std::string& symbols, const std::string& name) {
  return std::regex_search(symbols, std::regex("\\s" + name + "\\s+[0-9A-F]+ GR\\b"));
}

TEST(MusicOnlyBuild, DefinesTheMusicCallsAndNoEffectCall) {
  std::string missing = playerCodeMissing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  std::string full = runner::readFile(SMSPLAY_DATA_DIR "/sn7play.sym");
  std::string music = runner::readFile(SMSPLAY_DATA_DIR "/sn7play-music.sym");
  for (const std::string& name : musicCalls) {
    EXPECT_TRUE(defines(full, name)) << name;
    EXPECT_TRUE(defines(music, name)) << name;
  }
  for (const std::string& name : effectCalls) {
    EXPECT_TRUE(defines(full, name)) << name;
    EXPECT_EQ(music.find(name), std::string::npos) << name << " in sn7play-music.sym";
  }
}

// smsplay's cartridge main program calls sn7_sfx_play: linked with the full
// build it links, with the music-only one the linker names the call and
// fails.
TEST(MusicOnlyBuild, AnEffectCallDoesNotLink) {
  std::string missing = playerCodeMissing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  runner::TempDir dir;
  auto link = [&](const std::string& player) {
    return runner::run(SN7_SDLDZ80, {"-n", "-i", dir.file(player + ".ihx"), "-b", "_CODE=0x0080", "-b",
                                     "_DATA=0xC000", SMSPLAY_DATA_DIR "/crt0.rel", SMSPLAY_DATA_DIR "/main.rel",
                                     SMSPLAY_DATA_DIR "/" + player + ".rel"});
  };
  runner::Result full = link("sn7play");
  EXPECT_EQ(full.status, 0) << full.out << full.err;
  runner::Result music = link("sn7play-music");
  EXPECT_NE(music.status, 0);
  EXPECT_NE((music.out + music.err).find("Undefined Global '_sn7_sfx_play'"), std::string::npos)
      << music.out << music.err;
}

}  // namespace
