// Tunes made in the tests, each named for what it shows: VGM files (for
// tunepress and the frame rules) and sn7 streams made by hand (for the
// player's codes alone).
#pragma once

#include <string>
#include <vector>

struct MadeTune {
  std::string name;
  std::string bytes;
};

// VGM files for tunepress: sample waits of every size at 60 Hz and at
// 50 Hz, a loop from the middle, frame-wait runs of every length, a crowded
// frame, and a long tune whose stream needs banking.
std::vector<MadeTune> madeVgmTunes();

// sn7 streams: every wait code, a loop into the middle, and a long banked
// stream with codes on both sides of each bank edge.
std::vector<MadeTune> madeSn7Tunes();

// The sn7 stream of `madeSn7Tunes` named `name`.
std::string madeSn7(const std::string& name);
