// Tunes made in the tests, each named for what it shows: VGM files (for
// tunepress and the frame rules) and sn7 streams made by hand (for the
// player's codes alone).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace runner {
class TempDir;
}

// A VGM file of version 1.50 for one SN76489 (3579545 Hz), its commands
// from 0x40, at the given rate field (60 or 50).
class VgmMaker {
 public:
  explicit VgmMaker(uint32_t rate = 60);
  VgmMaker& command(std::initializer_list<int> b);
  VgmMaker& write(unsigned v) { return command({0x50, static_cast<int>(v & 0xFF)}); }
  VgmMaker& samples(unsigned n) { return command({0x61, static_cast<int>(n & 0xFF), static_cast<int>(n >> 8)}); }
  VgmMaker& repeat(int code, unsigned times);
  VgmMaker& version(uint32_t v);  // the version field (1.50 unless set)
  VgmMaker& loopHere() {
    loopAt_ = bytes_.size();
    return *this;
  }
  std::string finish();  // the end command, the size and loop fields

 private:
  std::string bytes_;
  size_t loopAt_ = 0;
};

struct MadeTune {
  std::string name;
  std::string bytes;
};

// VGM files for tunepress: sample waits of every size at 60 Hz and at
// 50 Hz, a loop from the middle, frame-wait runs of every length, a crowded
// frame, a long tune whose stream needs banking, and the commands
// 0x40-0x4E in files of version 1.51 (one operand byte) and 1.60 (two).
std::vector<MadeTune> madeVgmTunes();

// sn7 streams: every wait code, a loop into the middle, and a long banked
// stream with codes on both sides of each bank edge.
std::vector<MadeTune> madeSn7Tunes();

// The VGM file of `madeVgmTunes` named `name`.
std::string madeVgm(const std::string& name);

// The sn7 stream of `madeSn7Tunes` named `name`.
std::string madeSn7(const std::string& name);

// A VGM file's bytes through the built tunepress (-q), in `dir`: the path
// of its plain stream, or of its compressed form when `packed` (each call
// replaces the one before). A failed conversion fails the test.
std::string pressVgm(const std::string& vgm, const runner::TempDir& dir, bool packed);
