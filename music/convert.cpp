// Translation of a VGM command stream into the sn7 stream.
//
// sn7 stream: a 16-bit little-endian loop word (the offset, from the
// stream's first byte, of the codes made from the loop point on; 0 when there
// is no loop), then one-byte codes, then the end code 0x60:
//   0x00-0x3F  SN76489 data byte (bit 6 cleared)
//   0x40-0x5F  wait; the low 5 bits carry the amount
//   0x60       end of the stream
//   0x80-0xFF  SN76489 latch byte
//
// A tracker's tune is mostly runs of PSG writes (0x50 dd) between frame
// waits (0x62, 0x63) and sample waits (0x61 nn nn); the walk takes each run
// of writes and each run of frame waits in one step, reading eight bytes at
// a time (see put_psg_writes and frames_after).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "byte_words.hpp"
#include "notes.hpp"
#include "psg_writes.hpp"
#include "tunepress.hpp"
#include "walk.hpp"

namespace {

constexpr unsigned longest_frame_run = 15;  // frame waits after the first one
constexpr unsigned char wait_code = 0x40;

// The file as read, and where its command stream lies.
const unsigned char* vgm = nullptr;
std::size_t vgm_end = 0;
std::uint32_t vgm_version = 0;
command_stream the_stream;
bool loop_wanted = false;

// The stream's loop word, and whether the walk met the loop point.
unsigned char loop_word[2] = {0, 0};
bool loop_met = false;
const char* vgm_path = nullptr;

std::uint32_t le16_at(const unsigned char* data) { return data[0] | data[1] << 8; }

std::uint32_t le32_at(const unsigned char* data) {
  return data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
}

// Version 1.50 and later may move the command stream with the data offset
// field at 0x34 (counted from 0x34); 0 there, or an older file, means 0x40.
std::size_t find_stream_start() {
  std::uint32_t data_offset = le32_at(vgm + 0x34);
  if (vgm_version < 0x150 || data_offset == 0) return vgm_header_size;
  return 0x34 + static_cast<std::size_t>(data_offset);
}

// The loop offset at 0x1C counts from 0x1C; a loop point outside the command
// stream can never be met.
std::size_t find_loop_point(std::size_t stream_start) {
  std::uint32_t loop_offset = le32_at(vgm + 0x1C);
  loop_wanted = loop_offset != 0;
  std::size_t at = 0x1C + static_cast<std::size_t>(loop_offset);
  if (loop_offset == 0 || at < stream_start || at >= vgm_end) return no_loop;
  return at;
}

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

// Commands that make no code and no note: Game Gear stereo (0x4F dd) and
// waits of 1 to 16 samples (0x70-0x7F).
bool is_silent(unsigned command) { return command == 0x4F || (command >= 0x70 && command <= 0x7F); }

// The bytes a command that makes no code takes: a silent one, or one for
// another chip (or a byte that means nothing), stepped over whole.
std::size_t other_command_length(const unsigned char* command) {
  unsigned code = command[0];
  if (code == 0x4F) return 2;
  if (code >= 0x70 && code <= 0x7F) return 1;
  if (code == 0x67) return 7 + static_cast<std::size_t>(le32_at(command + 3));
  if (code >= 0x40 && code <= 0x4E && vgm_version < 0x160) return 2;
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
unsigned frames_before(std::size_t at, std::size_t stop) {
  unsigned frames = 0;
  std::size_t next = at + 1;
  while (frames < longest_frame_run && next < stop && is_frame_wait(vgm[next])) {
    ++frames;
    ++next;
  }
  return frames;
}

// A wait of n samples becomes (n / 17) AND 0x1F units; none when that is 0.
void put_sample_wait(const unsigned char* wait, unsigned char*& out) {
  unsigned units = (le16_at(wait + 1) / 17) & 0x1F;
  *out = static_cast<unsigned char>(wait_code + units);  // kept only when not 0
  out += units != 0;
}

// A command that is neither a write nor a frame wait: a wait of n samples,
// the end of the sound data (returns false), or one that makes no code.
// Steps `at` past it.
inline bool take_other_command(const unsigned char* command, std::size_t& at, unsigned char*& out,
                               char*& note) {
  unsigned code = command[0];
  if (code == 0x61) {
    put_sample_wait(command, out);
    at += 3;
    return true;
  }
  if (code == 0x66) return false;
  if (!is_silent(code)) note = put_ignored_note(note, code);
  at += other_command_length(command);
  return true;
}

// A run of writes or frame waits takes in at most the 15 bytes after its
// first: below this distance from the loop point, the commands are taken
// one by one.
constexpr std::size_t longest_run_reach = 15;

// Walks the commands that start from `at` up to limit, storing their codes
// at w.out and their notes at note; a run may take in commands up to
// longest_run_reach bytes past limit. Sets w.ended at the end of the sound
// data (0x66). Returns where the next command starts. (All the walk works
// on is in locals, which the compiler keeps in registers.)
std::size_t walk_fast(std::size_t at, std::size_t limit, walker& w, char*& note_at) {
  const unsigned char* const in = vgm;
  const std::size_t start = the_stream.start;
  unsigned char* out = w.out;
  char* note = note_at;
  std::uint32_t last_position = w.noted_position;
  std::uint64_t last_digits = w.noted_digits;
  while (at < limit) {
    unsigned command = in[at];
    if (command == 0x50) {
      // A run of writes, eight at a time; a wait comes next, mostly.
      unsigned bytes = 0;
      do {
        bytes = put_psg_writes(in + at, out);
        out += bytes / 2;
        at += bytes;
      } while (bytes == 16 && at < limit);
      if (at >= limit) break;
      command = in[at];
    }
    if (is_frame_wait(command)) {
      // One wait code for the frame wait and those after it, with its note;
      // mostly, it is alone.
      unsigned frames = is_frame_wait(in[at + 1]) ? frames_after(in + at) : 0;
      auto position = static_cast<std::uint32_t>(at - start);
      note = put_frame_note(note, frames, position, last_position, last_digits);
      *out++ = static_cast<unsigned char>(wait_code + frames);
      at += 1 + frames;
    } else if (!take_other_command(in + at, at, out, note)) {
      w.ended = true;
      break;
    }
  }
  w.out = out;
  note_at = note;
  w.noted_position = last_position;
  w.noted_digits = last_digits;
  return at;
}

// As walk_fast, but no run takes in a command at or past stop (which lies
// past limit): writes are taken one by one, frame waits byte by byte.
std::size_t walk_careful(std::size_t at, std::size_t limit, std::size_t stop, walker& w,
                         char*& note) {
  while (at < limit) {
    unsigned command = vgm[at];
    if (command == 0x50) {
      *w.out++ = psg_code(vgm[at + 1]);
      at += 2;
    } else if (is_frame_wait(command)) {
      unsigned frames = frames_before(at, stop);
      auto position = static_cast<std::uint32_t>(at - the_stream.start);
      note = put_frame_note(note, frames, position, w.noted_position, w.noted_digits);
      *w.out++ = static_cast<unsigned char>(wait_code + frames);
      at += 1 + frames;
    } else if (!take_other_command(vgm + at, at, w.out, note)) {
      w.ended = true;
      break;
    }
  }
  return at;
}

}  // namespace

const command_stream& stream() { return the_stream; }

// Slice by slice: a command starting in a slice prints one note at most, so
// that a slice's notes fit the console room.
std::size_t walk_commands(std::size_t at, std::size_t limit, std::size_t stop, walker& w) {
  constexpr std::size_t slice_bytes = note_room_limit / longest_note;
  std::size_t fast_limit = limit;
  if (stop != no_loop) fast_limit = std::min(limit, stop - std::min(stop, longest_run_reach));
  while (at < limit && !w.ended) {
    bool own_notes = w.notes != nullptr;
    if (own_notes && static_cast<std::size_t>(w.notes_limit - w.notes) < note_room_limit) break;
    std::size_t slice_end = std::min(limit, at + slice_bytes);
    char* note = own_notes ? w.notes : note_room(note_room_limit);
    if (at < fast_limit) {
      at = walk_fast(at, std::min(slice_end, fast_limit), w, note);
    } else {
      at = walk_careful(at, slice_end, stop, w, note);
    }
    if (own_notes) {
      w.notes = note;
    } else {
      notes_written(note);
    }
  }
  return at;
}

void meet_loop_point(std::size_t offset) {
  if (offset > 0xFFFF) fail("The loop point is beyond 65535 bytes of output :%s\n", vgm_path);
  loop_word[0] = static_cast<unsigned char>(offset & 0xFF);
  loop_word[1] = static_cast<unsigned char>(offset >> 8);
  loop_met = true;
}

const unsigned char* stream_loop_word() { return loop_word; }

namespace {

// Walks the whole stream in this thread, to the loop point, meeting it if a
// command starts there, then on from there, so that no run takes in the
// loop point's command; then writes the loop word, the codes and the end
// code. Returns the bytes of codes.
std::size_t walk_whole(const char* sn7_path) {
  byte_buffer codes;
  std::size_t size = 0;
  grow_buffer(codes, size, 0, the_stream.end - the_stream.start + 1 + psg_store_slack);
  walker w;
  w.out = codes.get();
  std::size_t loop_point = the_stream.loop_point;
  std::size_t at = walk_commands(the_stream.start, std::min(loop_point, the_stream.end), loop_point, w);
  if (!w.ended && at == loop_point) {
    meet_loop_point(sizeof loop_word + static_cast<std::size_t>(w.out - codes.get()));
  }
  if (!w.ended) walk_commands(at, the_stream.end, no_loop, w);
  auto length = static_cast<std::size_t>(w.out - codes.get());
  const sn7_piece pieces[] = {
      {loop_word, sizeof loop_word}, {codes.get(), length}, {end_code, sizeof end_code}};
  open_sn7(sn7_path);
  put_sn7_pieces(pieces, 3);
  close_sn7();
  return length;
}

}  // namespace

std::int32_t convert_vgm(const char* path, const char* sn7_path, const unsigned char* input,
                         std::int32_t length) {
  vgm = input;
  vgm_end = static_cast<std::size_t>(length);
  vgm_path = path;
  vgm_version = le32_at(vgm + 0x08);
  the_stream.start = find_stream_start();
  the_stream.loop_point = find_loop_point(the_stream.start);
  the_stream.end = vgm_end;
  if (the_stream.start >= vgm_end) {
    // An empty stream still has its first command: the zero byte past the
    // data, which means nothing.
    the_stream.start = vgm_end;
    the_stream.end = vgm_end + 1;
  }
  loop_word[0] = 0;
  loop_word[1] = 0;
  loop_met = false;
  unsigned threads = walker_threads(the_stream.end - the_stream.start);
  std::size_t codes = threads == 0 ? walk_whole(sn7_path) : walk_in_parts(threads, sn7_path);
  if (loop_wanted && !loop_met) print_text("warning, the loop point was not met.\n");
  report_sn7();
  return static_cast<std::int32_t>(sizeof loop_word + codes + sizeof end_code);
}
