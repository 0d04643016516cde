// The walk over a VGM command stream (convert.cpp), as the translation and
// the walkers of a long stream's parts (parts.cpp, walkers.cpp) take it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tunepress.hpp"

// No loop point, or no command a run must not take in.
constexpr std::size_t no_loop = SIZE_MAX;

// The sn7 stream's last code.
inline constexpr unsigned char end_code[1] = {0x60};

// A run of PSG writes stores eight codes at a time, some of them past the
// run's end; they are overwritten by the next codes or lie past the codes.
constexpr std::size_t psg_store_slack = 8;

// Where one walk puts what it makes: its codes, and its notes either on the
// console (notes == nullptr) or in a buffer of its own.
struct walker {
  unsigned char* out = nullptr;  // where the next code goes
  char* notes = nullptr;         // where the next note goes, nullptr: the console
  char* notes_limit = nullptr;   // end of the walker's own notes buffer
  // The last position noted below 10^8 and its digit word (notes.hpp).
  std::uint32_t noted_position = 0;
  std::uint64_t noted_digits = 0;
  bool ended = false;  // met the end of the sound data (0x66)
};

// The command stream being translated, set before any walk and then only read.
struct command_stream {
  std::size_t start = 0;  // offset of the first command
  // Where the walk ends: the end of the VGM data, or one byte past it for
  // an empty stream, whose one command is the zero byte after the data.
  std::size_t end = 0;
  std::size_t loop_point = no_loop;
};

const command_stream& stream();

// Walks the commands that start from `at` up to limit, none of the runs
// taking in a command at or past stop (no_loop: none); returns where the
// next command starts. Each command's codes and notes depend only on where
// it starts, so two walks that meet on a command go on alike. A walker with
// its own notes buffer stops early, before a command, when the buffer has
// less than note_room_limit bytes left.
std::size_t walk_commands(std::size_t at, std::size_t limit, std::size_t stop, walker& w);

// The loop point met where the codes are offset bytes into the stream;
// fails when the loop word cannot hold that.
void meet_loop_point(std::size_t offset);

// The stream's two bytes of loop word, 0 until the loop point is met.
const unsigned char* stream_loop_word();

// Walks the stream from start to end in parts, on that many threads, and
// writes the loop word and the codes to the sn7 file as the parts come in,
// or once the loop point is passed when there is one, then the end code,
// and closes the file; prints the notes. Returns the bytes of codes made.
std::size_t walk_in_parts(unsigned threads, const char* sn7_path);

// How many threads walk a stream of that many bytes: 0 when it is walked in
// the calling thread alone.
unsigned walker_threads(std::size_t stream_bytes);
