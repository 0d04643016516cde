// The walk over a VGM command stream, making sn7 codes and notes.
//
// A tracker's tune is mostly runs of PSG writes (0x50 dd) between frame
// waits (0x62, 0x63); the walk takes each run of writes and each run of
// frame waits in one step, reading eight bytes at a time (see
// put_psg_writes and frames_after).
//
// Sample waits (0x61 nn nn, 0x70-0x7F, and the waits of 0x80-0x8F) make no
// code at once: they add their samples to a clock, and the whole frames on
// the clock become wait codes of their own just before the next code is
// made. So waits too short for a frame add up to frames, and a wait of one
// frame lasts one frame.
#include "walk.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "byte_words.hpp"
#include "notes.hpp"
#include "psg_writes.hpp"

namespace {

constexpr unsigned longest_frame_run = 15;  // frame waits after the first one
constexpr unsigned char wait_code = 0x40;
constexpr unsigned char sixteen_frames = 0x4F;

// A run of writes or frame waits takes in at most the 15 bytes after its
// first: below this distance from the loop point, the commands are taken
// one by one.
constexpr std::size_t longest_run_reach = 15;

// The walk goes slice by slice: a command starting in a slice prints one
// note at most, so that a slice's notes fit the console room, and makes one
// code at most besides the frames of the clock, so that the room kept
// for codes covers it: the commands that start in it, those a run takes in
// past its end, and the eight codes a run of writes stores at once.
constexpr std::size_t slice_bytes = note_room_limit / longest_note;
constexpr std::size_t slice_codes = slice_bytes + longest_run_reach + 8;

// Lengths, command byte included, of the commands for other chips; 1 for
// bytes that mean nothing in the format.
constexpr std::array<unsigned char, 256> other_chip_lengths() {
  std::array<unsigned char, 256> lengths{};
  for (unsigned command = 0; command < 256; ++command) {
    unsigned char length = 1;
    if (command >= 0x30 && command <= 0x3F) length = 2;
    if (command >= 0x40 && command <= 0x4E) length = 3;
    if (command >= 0x51 && command <= 0x5F) length = 3;
    if (command >= 0xA0 && command <= 0xBF) length = 3;
    if (command >= 0xC0 && command <= 0xDF) length = 4;
    if (command >= 0xE0) length = 5;
    lengths[command] = length;
  }
  lengths[0x4F] = 2;
  lengths[0x64] = 4;
  lengths[0x67] = 7;  // plus the data block's size
  lengths[0x68] = 12;
  lengths[0x90] = 5;
  lengths[0x91] = 5;
  lengths[0x92] = 6;
  lengths[0x93] = 11;
  lengths[0x94] = 2;
  lengths[0x95] = 5;
  return lengths;
}

constexpr std::array<unsigned char, 256> skipped_lengths = other_chip_lengths();

// The bytes a command that makes no code takes: a silent one, or one for
// another chip (or a byte that means nothing), stepped over whole.
std::size_t other_command_length(const unsigned char* command, std::uint32_t version) {
  unsigned code = command[0];
  if (code == 0x67) return 7 + static_cast<std::size_t>(load_le32(command + 3));
  if (code >= 0x40 && code <= 0x4E && version < 0x160) return 2;
  return skipped_lengths[code];
}

bool is_frame_wait(unsigned command) { return command == 0x62 || command == 0x63; }

// An SN76489 write: latch bytes (bit 7 set) as they are, data bytes with
// bit 6 cleared.
unsigned char psg_code(unsigned value) {
  return static_cast<unsigned char>((value & 0x80) ? value : value & 0x3F);
}

// How many frame waits (up to 15) directly follow the one at wait: 0x62
// and 0x63 are the bytes that become 0 once bit 0 is cleared and 0x62
// taken away. Past the data, the zero bytes end the run.
unsigned frames_after(const unsigned char* wait) {
  constexpr std::uint64_t all_but_bit_0 = 0xFEFEFEFEFEFEFEFE;
  constexpr std::uint64_t frame_wait_bytes = 0x6262626262626262;
  std::uint64_t first = (load_le64(wait + 1) & all_but_bit_0) ^ frame_wait_bytes;
  std::uint64_t second = (load_le64(wait + 9) & all_but_bit_0) ^ frame_wait_bytes;
  unsigned frames = first_marked_byte(nonzero_bytes(first));
  frames += only_if(frames == 8, first_marked_byte(nonzero_bytes(second)));
  return std::min(frames, longest_frame_run);
}

// How many frame waits (up to 15) directly follow the one at `at`, none at
// or past stop (which lies past at); one byte at a time.
unsigned frames_before(const unsigned char* vgm, std::size_t at, std::size_t stop) {
  unsigned frames = 0;
  std::size_t next = at + 1;
  while (frames < longest_frame_run && next < stop && is_frame_wait(vgm[next])) {
    ++frames;
    ++next;
  }
  return frames;
}

// The clock's whole frames as wait codes at out, with room kept after them
// for a slice's codes; returns where the next code goes.
unsigned char* put_frames(std::uint64_t& clock, std::uint32_t frame_samples, unsigned char* out,
                          sized_buffer& codes) {
  std::uint64_t frames = clock / frame_samples;
  clock -= frames * frame_samples;
  auto sixteens = static_cast<std::size_t>(frames / 16);
  auto rest = static_cast<unsigned>(frames % 16);
  auto made = static_cast<std::size_t>(out - codes.data.get());
  grow_buffer(codes, made, made + sixteens + 1 + slice_codes);
  out = codes.data.get() + made;
  std::memset(out, sixteen_frames, sixteens);
  out += sixteens;
  *out = static_cast<unsigned char>(wait_code + rest - 1);  // kept only when rest is not 0
  return out + (rest != 0);
}

// A command that makes no frame-wait code of its own: a sample wait (or a
// frame wait counted on the clock), the end of the sound data (returns
// false), or one that makes no code. Steps `at` past it.
inline bool take_other_command(const unsigned char* command, std::uint32_t version, std::size_t& at,
                               std::uint64_t& clock, char*& note) {
  unsigned code = command[0];
  if (is_frame_wait(code)) {
    clock += code == 0x62 ? 735 : 882;
    at += 1;
    return true;
  }
  if (code == 0x61) {
    clock += load_le16(command + 1);
    at += 3;
    return true;
  }
  if (code == 0x66) return false;
  if (code >= 0x70 && code <= 0x7F) {
    clock += (code & 0x0F) + 1;
    at += 1;
    return true;
  }
  // A sample-chip write and a wait of 0 to 15 samples: the write is skipped.
  if (code >= 0x80 && code <= 0x8F) clock += code & 0x0F;
  if (code != 0x4F) note = put_ignored_note(note, code);
  at += other_command_length(command, version);
  return true;
}

// Walks the commands that start from w.at up to limit, storing their codes
// in codes and their notes at note; a run may take in commands up to
// longest_run_reach bytes past limit. (All the walk works on is in locals,
// which the compiler keeps in registers.)
walk_state walk_fast(const command_stream& stream, walk_state w, std::size_t limit, char*& note_at,
                     sized_buffer& codes) {
  const unsigned char* const in = stream.vgm;
  const std::uint32_t frame_samples = stream.frame_samples;
  std::size_t at = w.at;
  std::uint64_t clock = w.clock;
  unsigned char* out = codes.data.get() + w.codes;
  char* note = note_at;
  std::uint32_t last_position = w.noted_position;
  std::uint64_t last_digits = w.noted_digits;
  while (at < limit) {
    unsigned command = in[at];
    if (command == 0x50) {
      // A run of writes, eight at a time; a wait comes next, mostly.
      if (clock >= frame_samples) out = put_frames(clock, frame_samples, out, codes);
      unsigned bytes = 0;
      do {
        bytes = put_psg_writes(in + at, out);
        out += bytes / 2;
        at += bytes;
      } while (bytes == 16 && at < limit);
      if (at >= limit) break;
      command = in[at];
    }
    if (is_frame_wait(command) && !stream.frame_waits_on_clock) {
      // One wait code for the frame wait and those after it, with its note;
      // mostly, it is alone.
      if (clock >= frame_samples) out = put_frames(clock, frame_samples, out, codes);
      unsigned frames = is_frame_wait(in[at + 1]) ? frames_after(in + at) : 0;
      auto position = static_cast<std::uint32_t>(at - stream.start);
      note = put_frame_note(note, frames, position, last_position, last_digits);
      *out++ = static_cast<unsigned char>(wait_code + frames);
      at += 1 + frames;
    } else if (!take_other_command(in + at, stream.version, at, clock, note)) {
      w.ended = true;
      break;
    }
  }
  w.at = at;
  w.clock = clock;
  w.codes = static_cast<std::size_t>(out - codes.data.get());
  note_at = note;
  w.noted_position = last_position;
  w.noted_digits = last_digits;
  return w;
}

// As walk_fast, but no run takes in a command at or past stop (which lies
// past limit): writes are taken one by one, frame waits byte by byte.
walk_state walk_careful(const command_stream& stream, walk_state w, std::size_t limit,
                        std::size_t stop, char*& note, sized_buffer& codes) {
  const unsigned char* const in = stream.vgm;
  const std::uint32_t frame_samples = stream.frame_samples;
  unsigned char* out = codes.data.get() + w.codes;
  while (w.at < limit) {
    unsigned command = in[w.at];
    bool frame_code = is_frame_wait(command) && !stream.frame_waits_on_clock;
    if ((command == 0x50 || frame_code) && w.clock >= frame_samples)
      out = put_frames(w.clock, frame_samples, out, codes);
    if (command == 0x50) {
      *out++ = psg_code(in[w.at + 1]);
      w.at += 2;
    } else if (frame_code) {
      unsigned frames = frames_before(in, w.at, stop);
      auto position = static_cast<std::uint32_t>(w.at - stream.start);
      note = put_frame_note(note, frames, position, w.noted_position, w.noted_digits);
      *out++ = static_cast<unsigned char>(wait_code + frames);
      w.at += 1 + frames;
    } else if (!take_other_command(in + w.at, stream.version, w.at, w.clock, note)) {
      w.ended = true;
      break;
    }
  }
  w.codes = static_cast<std::size_t>(out - codes.data.get());
  return w;
}

}  // namespace

walk_state walk_commands(const command_stream& stream, walk_state w, std::size_t limit,
                         std::size_t stop, sized_buffer& codes) {
  std::size_t fast_limit = limit;
  if (stop != no_loop) fast_limit = std::min(limit, stop - std::min(stop, longest_run_reach));
  while (w.at < limit && !w.ended) {
    grow_buffer(codes, w.codes, w.codes + slice_codes);
    std::size_t slice_end = std::min(limit, w.at + slice_bytes);
    char* note = note_room(note_room_limit);
    if (w.at < fast_limit) {
      w = walk_fast(stream, w, std::min(slice_end, fast_limit), note, codes);
    } else {
      w = walk_careful(stream, w, slice_end, stop, note, codes);
    }
    notes_written(note);
  }
  return w;
}

walk_state put_clock_frames(const command_stream& stream, walk_state w, sized_buffer& codes) {
  unsigned char* out = put_frames(w.clock, stream.frame_samples, codes.data.get() + w.codes, codes);
  w.codes = static_cast<std::size_t>(out - codes.data.get());
  return w;
}
