// Sound effects over the music, fades and pauses, on MAME's emulated
// console: a test cartridge (tests/script_main.c) makes the player's calls
// at the frames a script gives, and after every frame the chip's registers
// (each channel's tone or noise control and volume, from the writes the
// sn7tap plugin logged) must be those the model in mixing.cpp works out from
// the VGM files alone. One emulator run a scenario, each with many cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console.hpp"
#include "mixing.hpp"
#include "runner.hpp"
#include "timeline.hpp"
#include "tunes.hpp"

namespace {

constexpr size_t scriptAt = 0x2000;
constexpr size_t headerAt = 0x7FF0;
constexpr unsigned noteAddress = 0xDF00;

std::string realVgm(const std::string& name) { return runner::fixture("real/vgm/" + name + ".vgm"); }

// tunepress's sn7 stream of a VGM file, plain or compressed.
std::string sn7Of(const std::string& vgm, const runner::TempDir& dir, bool packed = false) {
  return runner::readFile(pressVgm(vgm, dir, packed));
}

struct Scenario {
  std::string name;
  std::string musicVgm;               // "" for none
  std::vector<std::string> effectVgm;
  std::vector<ScriptEvent> events;
  uint64_t frames;
  std::string missing = "";  // why it cannot run (the fixtures are not there), or ""
  bool packed = false;       // music and effects in the compressed form
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

void put16(std::string& s, size_t at, unsigned v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// The test cartridge: its code, the script at 0x2000, the effects after
// it, and the music after them or, when it does not fit below the header,
// from bank 2 on (played banked).
std::string cartridge(const std::string& code, const std::string& music, const std::vector<std::string>& effects,
                      const std::vector<ScriptEvent>& events) {
  size_t scriptBytes = 3 + 6 * (events.size() + 1);
  std::vector<size_t> effectAt;
  size_t at = scriptAt + scriptBytes;
  for (const std::string& e : effects) {
    effectAt.push_back(at);
    at += e.size();
  }
  bool banked = at + music.size() > headerAt;
  size_t size = 0x8000;
  while (banked && size < 0x8000 + music.size()) size *= 2;
  std::string image(size, '\xff');
  EXPECT_LT(code.size(), scriptAt);
  image.replace(0, code.size(), code);
  size_t musicAt = banked ? 0x8000 : at;
  image[scriptAt] = static_cast<char>(banked ? 2 : 0);
  put16(image, scriptAt + 1, music.empty() ? 0 : static_cast<unsigned>(banked ? 0x8000 : musicAt));
  size_t e = scriptAt + 3;
  for (const ScriptEvent& ev : events) {
    put16(image, e, static_cast<unsigned>(ev.frame));
    image[e + 2] = static_cast<char>(ev.call);
    image[e + 3] = static_cast<char>(ev.value);
    put16(image, e + 4, ev.call == Call::SfxPlay ? static_cast<unsigned>(effectAt.at(ev.effect)) : 0);
    e += 6;
  }
  put16(image, e, 0xFFFF);
  for (size_t i = 0; i < effects.size(); ++i) image.replace(effectAt[i], effects[i].size(), effects[i]);
  image.replace(musicAt, music.size(), music);
  return image;
}

// A small deterministic generator for the scripts.
class Dice {
 public:
  explicit Dice(uint32_t seed) : state_(seed) {}
  unsigned roll(unsigned sides) {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 16) % sides;
  }

 private:
  uint32_t state_;
};

// Effects started every few frames (which, and at what priority, by the
// dice), some stopped, whether one plays noted; with a fade out and back,
// attenuation steps, a pause and resume across an effect, and the music
// stopped and played again (with an effect playing, and without).
std::vector<ScriptEvent> busyScript(size_t effects, uint64_t frames, uint32_t seed) {
  std::vector<ScriptEvent> events;
  Dice dice(seed);
  for (uint64_t f = 5; f + 60 < frames; f += 3 + dice.roll(45)) {
    unsigned what = dice.roll(20);
    if (what < 13)
      events.push_back({f, Call::SfxPlay, dice.roll(4), dice.roll(static_cast<unsigned>(effects))});
    else if (what < 16)
      events.push_back({f, Call::SfxStop});
    else
      events.push_back({f, Call::NoteSfxPlaying});
  }
  uint64_t fade = frames / 4, pause = frames / 2, stop = frames * 3 / 4;
  for (unsigned n = 0; n <= 16; ++n) events.push_back({fade + 3 * n, Call::Attenuation, n});
  events.push_back({fade + 60, Call::Attenuation, 0});
  events.push_back({fade + 90, Call::Attenuation, 6});
  events.push_back({fade + 140, Call::Attenuation, 0});
  events.push_back({pause - 2, Call::SfxPlay, 9, 0});
  events.push_back({pause, Call::Pause});
  events.push_back({pause + 5, Call::Attenuation, 3});
  events.push_back({pause + 30, Call::SfxPlay, 9, effects - 1});
  events.push_back({pause + 40, Call::NotePlaying});
  events.push_back({pause + 50, Call::Resume});
  events.push_back({pause + 80, Call::Attenuation, 0});
  events.push_back({stop - 1, Call::SfxPlay, 9, 1});
  events.push_back({stop, Call::Stop});
  events.push_back({stop + 1, Call::NotePlaying});
  events.push_back({stop + 40, Call::Play});
  events.push_back({stop + 80, Call::SfxStop});
  events.push_back({stop + 85, Call::Stop});
  events.push_back({stop + 86, Call::Play});
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  return events;
}

// An effect on the noise channel alone: control and volume over a few
// frames, one of them set by a data byte.
std::string noiseEffect() {
  VgmMaker m;
  m.write(0xE4).write(0xF1).command({0x62}).write(0xF4).command({0x62, 0x62});
  m.write(0xE6).write(0xF0).write(0x05).command({0x62}).write(0xF8).command({0x62, 0x62});
  return m.write(0xFC).command({0x62}).finish();
}

// An effect on channel 1 whose frames end between a latch and its data
// byte, so that the music writes in between.
std::string interleavedEffect() {
  VgmMaker m;
  m.write(0xB3).write(0xA7).command({0x62}).write(0x12).write(0xAC).command({0x62}).write(0x21);
  return m.command({0x62}).write(0xB9).command({0x62, 0x62}).finish();
}

// Music whose frames end between a latch and its data byte on every
// channel, with data bytes for volumes and the noise control, looping.
std::string interleavedMusic() {
  VgmMaker m;
  m.write(0x90).write(0xB0).write(0xD0).write(0xF0).write(0xE5).loopHere();
  for (int i = 0; i < 24; ++i) {
    m.write(0x80 | (i & 0x0F)).command({0x62}).write(i & 0x3F);
    m.write(0xA0 | ((i * 3) & 0x0F)).write(0xB0 | (i & 7)).command({0x62}).write((i * 5) & 0x3F);
    m.write(0xC5).command({0x62}).write((i * 7) & 0x3F).write(0xD0 | (i % 9)).command({0x62});
    m.write(0x0A).write(0xE0 | (i & 7)).command({0x62}).write(i & 3).write(0xF0 | (i & 15)).command({0x62});
    m.write(0x03).command({0x62});  // the noise volume's data byte
  }
  return m.finish();
}

std::vector<Scenario> scenarios() {
  std::vector<std::string> real = {"candykid_sfx_death01", "candykid_sfx_over", "platformexplorer_sfx_gem",
                                   "smslinux_sfx_stevepro"};
  std::string missing;
  for (const std::string& name : real)
    if (!runner::exists(realVgm(name))) missing = runner::fixturesMissing();
  for (const char* name : {"smslinux_z80_heart_on_fire", "candykid_mus_candykid"})
    if (!runner::exists(realVgm(name))) missing = runner::fixturesMissing();
  auto readReal = [&](const std::string& name) { return missing.empty() ? runner::readFile(realVgm(name)) : ""; };
  std::vector<std::string> effects;
  for (const std::string& name : real) effects.push_back(readReal(name));
  effects.push_back(noiseEffect());
  effects.push_back(interleavedEffect());
  std::vector<Scenario> s;
  s.push_back({"banked_real_tune_real_effects", readReal("smslinux_z80_heart_on_fire"), effects,
               busyScript(effects.size(), 2400, 1), 2400, missing});
  s.push_back({"ending_real_tune", readReal("candykid_mus_candykid"), effects, busyScript(effects.size(), 2400, 2),
               2400, missing});
  s.push_back({"latch_interleaving", interleavedMusic(), effects, busyScript(effects.size(), 1500, 3), 1500, missing});
  std::vector<ScriptEvent> alone = {{3, Call::SfxPlay, 0, 0}, {4, Call::NoteSfxPlaying}, {20, Call::SfxPlay, 1, 4},
                                    {30, Call::SfxPlay, 0, 5},  {31, Call::NoteSfxPlaying}, {60, Call::SfxPlay, 2, 3},
                                    {130, Call::SfxStop},       {200, Call::NoteSfxPlaying}};
  s.push_back({"effects_without_music", "", effects, alone, 240, missing});
  // Again with the compressed form (where it is smaller: the real tunes,
  // the looping music, smslinux_sfx_stevepro among the effects).
  for (size_t i = 0, n = s.size(); i < n; ++i) {
    Scenario z = s[i];
    z.name += "_sn7z";
    z.packed = true;
    s.push_back(z);
  }
  return s;
}

std::string scenarioName(const testing::TestParamInfo<Scenario>& info) { return info.param.name; }

class EffectsOverMusic : public testing::TestWithParam<Scenario> {};

TEST_P(EffectsOverMusic, ChipStateEachFrameIsTheMixOfTheRules) {
  std::string missing = consoleMissing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  if (std::string(SMSPLAY_CODE_SCRIPT).empty()) GTEST_SKIP() << "needs sdcc to build the player";
  const Scenario& sc = GetParam();
  if (!sc.missing.empty()) GTEST_SKIP() << sc.missing;
  runner::TempDir dir;
  Mix mix;
  mix.hasMusic = !sc.musicVgm.empty();
  if (mix.hasMusic) mix.music = vgmTimeline(sc.musicVgm);
  std::vector<std::string> effectStreams;
  for (const std::string& vgm : sc.effectVgm) {
    mix.effects.push_back(vgmTimeline(vgm));
    effectStreams.push_back(sn7Of(vgm, dir, sc.packed));
  }
  mix.events = sc.events;
  mix.frames = sc.frames;
  std::string music = mix.hasMusic ? sn7Of(sc.musicVgm, dir, sc.packed) : "";
  std::string image = cartridge(runner::readFile(SMSPLAY_CODE_SCRIPT), music, effectStreams, sc.events);
  runner::writeFile(dir.file("mix.sms"), image);
  ConsoleLog log = playImageOnConsole(dir.file("mix.sms"), sc.frames + 2, dir, noteAddress);
  ASSERT_EQ(log.problem, "");

  MixExpected expected = mixExpected(mix);
  std::vector<ChipState> logged = statesFromLog(log.writes, sc.frames);
  size_t mismatches = 0;
  std::string first;
  for (uint64_t f = 0; f < sc.frames; ++f)
    if (!(expected.afterFrame[f] == logged[f]) && mismatches++ == 0)
      first = "frame " + std::to_string(f) + ": expected " + describe(expected.afterFrame[f]) + "\n  logged   " +
              describe(logged[f]);
  EXPECT_EQ(mismatches, 0u) << first;
  std::vector<ConsoleNote> notes;
  for (const ConsoleNote& n : log.notes)
    if (n.frame < sc.frames) notes.push_back(n);
  EXPECT_EQ(notes.size(), expected.notes.size());
  for (size_t i = 0; i < std::min(notes.size(), expected.notes.size()); ++i) {
    EXPECT_EQ(notes[i].frame, expected.notes[i].frame) << "note " << i;
    EXPECT_EQ(notes[i].value, expected.notes[i].value) << "note " << i << " in frame " << notes[i].frame;
  }
  size_t started = 0, refused = 0;
  for (const ConsoleNote& n : expected.notes) {
    started += n.value == 0x11;
    refused += n.value == 0x10;
  }
  std::printf("%s: %llu frames, %zu events (%zu effects started, %zu refused), %zu writes, %zu state mismatches\n",
              sc.name.c_str(), static_cast<unsigned long long>(sc.frames), sc.events.size(), started, refused,
              log.writes.size(), mismatches);
}

INSTANTIATE_TEST_SUITE_P(Scripts, EffectsOverMusic, testing::ValuesIn(scenarios()), scenarioName);

// smsplay --sfx=EFFECT.sn7@FRAME: the cartridge smsplay saves starts each
// effect at that frame of the tune, priority 0, so that a later one takes
// the place of one still playing; the effects lie below the header while a
// long tune is banked. The model is given the same starts as calls made
// after the frame before.
class SmsplayEffects : public testing::TestWithParam<std::string> {};

TEST_P(SmsplayEffects, CartridgeStartsEachEffectAtItsFrame) {
  std::string missing = consoleMissing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  std::vector<std::string> names = {"platformexplorer_sfx_gem", "candykid_sfx_death01"};
  for (const std::string& name : names)
    if (!runner::exists(realVgm(name))) GTEST_SKIP() << runner::fixturesMissing();
  runner::TempDir dir;
  Mix mix;
  const std::string name = GetParam().substr(0, GetParam().find('.'));
  const bool packed = GetParam().find(".sn7z") != std::string::npos;
  std::string musicVgm = runner::readFile(realVgm(name));
  mix.music = vgmTimeline(musicVgm);
  runner::writeFile(dir.file("tune.sn7"), sn7Of(musicVgm, dir, packed));
  std::vector<std::string> effectVgm = {runner::readFile(realVgm(names[0])), runner::readFile(realVgm(names[1])),
                                        noiseEffect()};
  for (size_t i = 0; i < effectVgm.size(); ++i) {
    mix.effects.push_back(vgmTimeline(effectVgm[i]));
    runner::writeFile(dir.file("e" + std::to_string(i) + ".sn7"), sn7Of(effectVgm[i], dir, packed));
  }
  struct Start {
    uint64_t frame;
    size_t effect;
  };
  const Start starts[] = {{40, 0}, {48, 2}, {50, 1}, {180, 2}, {300, 0}, {302, 0}, {1, 1}};
  std::vector<std::string> args = {"--rom", dir.file("fx.sms")};
  for (const Start& st : starts) {
    args.push_back("--sfx=" + dir.file("e" + std::to_string(st.effect) + ".sn7") + "@" + std::to_string(st.frame));
    mix.events.push_back({st.frame - 1, Call::SfxPlay, 0, st.effect});
  }
  std::stable_sort(mix.events.begin(), mix.events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  args.push_back(dir.file("tune.sn7"));
  runner::Result made = runner::run(SMSPLAY_BIN, args);
  ASSERT_EQ(made.status, 0) << made.err;
  mix.frames = 420;
  ConsoleLog log = playImageOnConsole(dir.file("fx.sms"), mix.frames + 2, dir);
  ASSERT_EQ(log.problem, "");
  MixExpected expected = mixExpected(mix);
  std::vector<ChipState> logged = statesFromLog(log.writes, mix.frames);
  size_t mismatches = 0;
  std::string first;
  for (uint64_t f = 0; f < mix.frames; ++f)
    if (!(expected.afterFrame[f] == logged[f]) && mismatches++ == 0)
      first = "frame " + std::to_string(f) + ": expected " + describe(expected.afterFrame[f]) + "\n  logged   " +
              describe(logged[f]);
  EXPECT_EQ(mismatches, 0u) << first;
  // The first effect's first writes are logged in its frame, not before.
  uint64_t firstEffectWrite = 0;
  for (const PsgWrite& w : log.writes)
    if (w.frame >= 1 && w.value == 0x94) {  // the gem's first latch
      firstEffectWrite = w.frame;
      break;
    }
  EXPECT_EQ(firstEffectWrite, 40u);
}

INSTANTIATE_TEST_SUITE_P(Tunes, SmsplayEffects,
                         testing::Values("candykid_mus_level", "smslinux_z80_heart_on_fire",
                                         "smslinux_z80_heart_on_fire.sn7z"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string n = info.param;
                           std::replace(n.begin(), n.end(), '.', '_');
                           return n;
                         });

}  // namespace
