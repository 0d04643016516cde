// Music and sound effects sharing the sound generator: the chip's register
// state after each frame as the player must leave it, worked out here from
// the music's and the effects' timelines by the mixing rules alone (no code
// shared with the player), and the same state read off the writes the
// console logged.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console.hpp"
#include "timeline.hpp"

// The chip's registers as it takes bytes: 0, 2, 4 the tones (10 bits), 6
// the noise control (4 bits), 1, 3, 5, 7 the volumes. At first every tone
// and control is 0 and every volume 15.
struct ChipState {
  std::array<unsigned, 8> reg{{0, 15, 0, 15, 0, 15, 0, 15}};
  int latch = -1;  // the register a data byte goes to; -1 before any latch
  void write(unsigned byte);
  bool operator==(const ChipState& o) const { return reg == o.reg; }
};

// A byte written to register r as the chip takes it (a latch byte's low 4
// bits, or a data byte's low 6 for a tone's high bits, else its low 4).
void setRegister(ChipState& chip, unsigned r, unsigned byte);

std::string describe(const ChipState& chip);

// The calls of the test cartridge (tests/script_main.c), by number.
enum class Call : unsigned {
  Play = 1,
  Stop,
  SfxPlay,
  SfxStop,
  Attenuation,
  Pause,
  Resume,
  NoteSfxPlaying,
  NotePlaying
};

// A call made right after the sn7_frame of `frame`.
struct ScriptEvent {
  uint64_t frame;
  Call call;
  unsigned value = 0;  // priority, or attenuation
  size_t effect = 0;   // for SfxPlay: which effect
};

struct Mix {
  bool hasMusic = true;
  Timeline music;
  std::vector<Timeline> effects;
  std::vector<ScriptEvent> events;  // in frame order
  uint64_t frames = 0;              // frames compared
};

struct MixExpected {
  std::vector<ChipState> afterFrame;  // one a frame
  std::vector<ConsoleNote> notes;     // what the cartridge's notes must say
};

// The state after each frame by the rules: the music's writes kept in a
// copy and shown on every channel the effect does not hold, volumes played
// n steps quieter (all silent while paused); the effect's writes on the
// chip, each channel held from its first latch until the effect ends or is
// stopped, then the music's copy shown again.
MixExpected mixExpected(const Mix& mix);

// The state after each of `frames` frames, from the console's writes.
std::vector<ChipState> statesFromLog(const std::vector<PsgWrite>& writes, uint64_t frames);
