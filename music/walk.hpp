// The walk over a VGM command stream (walk.cpp), as the translation
// (convert.cpp) takes it: stretch by stretch, the walk's state passed in and
// returned.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tunepress.hpp"

// No loop point, or no command a run must not take in.
constexpr std::size_t no_loop = SIZE_MAX;

// The command stream being translated, found in the header before the walk
// and then only read.
struct command_stream {
  const unsigned char* vgm = nullptr;  // the whole file, zero bytes after it
  std::size_t start = 0;               // offset of the first command
  // Where the walk ends: the end of the VGM data, or one byte past it for
  // an empty stream, whose one command is the zero byte after the data.
  std::size_t end = 0;
  std::size_t loop_point = no_loop;
  std::uint32_t version = 0;
  // Samples in a frame: 882 at 50 Hz, 735 at 60 Hz.
  std::uint32_t frame_samples = 735;
  // Frame waits (0x62, 0x63) as 735 and 882 samples on the clock, not as a
  // frame each (tunepress --hz).
  bool frame_waits_on_clock = false;
};

// Where a walk is.
struct walk_state {
  std::size_t at = 0;     // where the next command starts
  std::size_t codes = 0;  // codes made, at the start of the code buffer
  // Samples of sample waits not yet made into frame waits: always less than
  // a frame just after codes are made.
  std::uint64_t clock = 0;
  // The last position noted below 10^8 and its digit word (notes.hpp).
  std::uint32_t noted_position = 0;
  std::uint64_t noted_digits = 0;
  bool ended = false;  // met the end of the sound data (0x66)
};

// Walks the commands that start from w.at up to limit, none of the runs
// taking in a command at or past stop (no_loop: none). Codes go to the code
// buffer, which grows when they need room; notes to the console.
walk_state walk_commands(const command_stream& stream, walk_state w, std::size_t limit,
                         std::size_t stop, sized_buffer& codes);

// Makes the whole frames of the clock into wait codes: 0x4F for each 16
// frames, then 0x40 + r - 1 for the r frames left; the clock keeps the part
// of a frame left over.
walk_state put_clock_frames(const command_stream& stream, walk_state w, sized_buffer& codes);
