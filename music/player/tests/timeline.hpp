// What a tune asks of the sound generator, frame by frame: the reference
// the emulator's log is compared with. Worked out from the VGM file itself
// (or, for streams made by hand, from the sn7 codes), never from tunepress.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PsgWrite {
  uint64_t frame;  // counted from the player's first frame
  unsigned port;
  unsigned value;
  bool operator==(const PsgWrite& o) const {
    return frame == o.frame && port == o.port && value == o.value;
  }
};

struct Timeline {
  std::vector<PsgWrite> writes;  // the first pass, in order
  uint64_t endFrame = 0;         // frame in which the end is reached
  bool loops = false;
  uint64_t loopFrame = 0;        // frame the loop starts in
  size_t loopFirstWrite = 0;     // index of the loop's first write
};

// The writes a player makes before frame `horizon`: the first pass, then
// the loop again and again from the end frame on (or, with no loop, the
// closing silence 0x9F 0xBF 0xDF 0xFF in the end frame).
std::vector<PsgWrite> writesBefore(const Timeline& t, uint64_t horizon);

// The frames a test compares: the intro and one whole pass of the loop and
// up to `again` frames of the next pass (the jump back); or the whole tune,
// its closing silence and `after` quiet frames.
uint64_t horizonOf(const Timeline& t, uint64_t again = 120, uint64_t after = 30);

// VGM file -> timeline, by these frame rules: a sample clock (0x61 n adds
// n, 0x70-0x7F add 1-16, 0x80-0x8F add 0-15) whose whole frames of F
// samples (882 when the rate field at 0x24 is 50, else 735) pass just
// before anything else happens (a write, a frame wait, the end, the loop
// point), the rest kept; 0x62 and 0x63 one frame each; the clock set to 0
// at the loop point. Sound-generator writes (0x50) keep latch bytes and
// give data bytes as value AND 0x3F. Other commands are skipped by their
// lengths (0x40-0x4E: 3 bytes from version 1.60 on, 2 before).
Timeline vgmTimeline(const std::string& vgm);

// sn7 stream -> timeline, by the codes' meaning: a write in the current
// frame, a wait 0x40 + k lasting k + 1 frames, the end code.
Timeline sn7Timeline(const std::string& sn7);

// "frame port value" lines, for readable failures.
std::string describe(const std::vector<PsgWrite>& writes, size_t from, size_t count);
