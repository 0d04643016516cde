// Playing an sn7 file on MAME's emulated console (system sg1000m3) through
// a cartridge built by smsplay, with the sn7tap plugin logging the Z80's
// writes to ports 0x40-0x7F and the frame of each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runner.hpp"
#include "timeline.hpp"

// "" when the player's cartridge code was built (it needs sdcc), else why
// not (for GTEST_SKIP).
std::string playerCodeMissing();

// "" when the emulator test can run, else why not (for GTEST_SKIP).
std::string consoleMissing();

// A value a test cartridge wrote to its note address, and when.
struct ConsoleNote {
  uint64_t frame;
  unsigned value;
};

struct ConsoleLog {
  std::vector<PsgWrite> writes;  // frame counted from the player's first
  std::vector<ConsoleNote> notes;
  std::string problem;           // "" when the run went to its end
};

// Builds the cartridge with smsplay (from `playerCode`, a build of the
// player's cartridge code, when not empty) and plays `frames` frames.
ConsoleLog playOnConsole(const std::string& sn7Path, uint64_t frames, const runner::TempDir& dir,
                         const std::string& playerCode = "");

// Plays a cartridge image as it is; with `noteAddress` (a RAM address, not
// 0) the writes to it are logged as notes.
ConsoleLog playImageOnConsole(const std::string& romPath, uint64_t frames, const runner::TempDir& dir,
                              unsigned noteAddress = 0);

// The writes before frame `horizon`.
std::vector<PsgWrite> before(const std::vector<PsgWrite>& writes, uint64_t horizon);

// "" when equal, else where they part, with the writes around it.
std::string firstDifference(const std::vector<PsgWrite>& expected, const std::vector<PsgWrite>& logged);
