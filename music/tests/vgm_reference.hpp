// A plain walk over a VGM file's commands by their lengths in the VGM
// format, giving what a correct sn7 stream of that file must hold: its
// SN76489 writes, and how many frames it lasts from the file's own waits.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace reference {

// The waits of one stretch of the tune: before the loop point, or from it.
struct Waits {
  size_t frameWaits = 0;           // 0x62 and 0x63 commands, a frame each
  unsigned long long samples = 0;  // 0x61 nn nn, 0x70-0x7F, 0x80-0x8F
};

struct Walk {
  size_t streamStart = 0;          // file offset of the first command
  std::vector<unsigned char> psg;  // the 0x50 values, bit 6 cleared on data bytes
  size_t psgFromLoop = 0;          // of those, the ones from the loop point on
  size_t otherCommands = 0;        // commands neither for the SN76489 nor waits
  // Wait commands of each kind.
  size_t waits61 = 0;
  size_t waits62 = 0;
  size_t waits63 = 0;
  bool hasLoop = false;         // the loop point falls on a command
  bool endCommandSeen = false;  // the walk ended at 0x66
  unsigned frameSamples = 735;  // 882 when the rate field at 0x24 is 50
  Waits beforeLoop;             // all the waits when there is no loop
  Waits fromLoop;

  // Frames the stretch lasts: each frame wait one frame, and the whole
  // frames of its sample waits (what is left of a frame is dropped at the
  // loop point and at the end).
  unsigned long long frames(const Waits& w) const {
    return w.frameWaits + w.samples / frameSamples;
  }
  unsigned long long frames() const { return frames(beforeLoop) + frames(fromLoop); }
};

Walk walk(const std::string& file);

}  // namespace reference
