// Translation of a VGM command stream into the sn7 stream.
//
// sn7 stream: a 16-bit little-endian loop word (the offset, from the
// stream's first byte, of the codes made from the loop point on; 0 when there
// is no loop), then one-byte codes, then the end code 0x60:
//   0x00-0x3F  SN76489 data byte (bit 6 cleared)
//   0x40-0x5F  wait; the low 5 bits carry the amount
//   0x60       end of the stream
//   0x80-0xFF  SN76489 latch byte
#include <array>
#include <cstdint>
#include <memory>

#include "tunepress.hpp"

namespace {

constexpr std::size_t no_loop = SIZE_MAX;
constexpr int longest_frame_run = 15;  // frame waits after the first one
constexpr unsigned char end_code = 0x60;
constexpr unsigned char wait_code = 0x40;

// The file as read, and where its command stream lies.
const unsigned char* vgm = nullptr;
std::size_t vgm_end = 0;
std::size_t stream_start = 0;
std::size_t loop_point = no_loop;
bool loop_wanted = false;
std::uint32_t vgm_version = 0;

// The stream being built.
unsigned char* sn7 = nullptr;
std::size_t sn7_count = 0;
bool loop_met = false;
const char* vgm_path = nullptr;

std::uint32_t le16_at(std::size_t at) { return vgm[at] | vgm[at + 1] << 8; }

std::uint32_t le32_at(std::size_t at) {
  return vgm[at] | vgm[at + 1] << 8 | vgm[at + 2] << 16 | static_cast<std::uint32_t>(vgm[at + 3]) << 24;
}

// Version 1.50 and later may move the command stream with the data offset
// field at 0x34 (counted from 0x34); 0 there, or an older file, means 0x40.
std::size_t find_stream_start() {
  std::uint32_t data_offset = le32_at(0x34);
  if (vgm_version < 0x150 || data_offset == 0) return vgm_header_size;
  return 0x34 + static_cast<std::size_t>(data_offset);
}

// The loop offset at 0x1C counts from 0x1C; a loop point outside the command
// stream can never be met.
std::size_t find_loop_point() {
  std::uint32_t loop_offset = le32_at(0x1C);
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

// A command for another chip (or a byte that means nothing): one diagnostic,
// and the whole command is stepped over. Returns the bytes it takes.
std::size_t skip_command(std::size_t at, unsigned command) {
  print_ignored(command);
  if (command == 0x67) return 7 + static_cast<std::size_t>(le32_at(at + 3));
  if (command >= 0x40 && command <= 0x4E && vgm_version < 0x160) return 2;
  return skipped_lengths[command];
}

void meet_loop_point(std::size_t offset) {
  if (offset > 0xFFFF) fail("The loop point is beyond 65535 bytes of output :%s\n", vgm_path);
  sn7[0] = static_cast<unsigned char>(offset & 0xFF);
  sn7[1] = static_cast<unsigned char>(offset >> 8);
  loop_met = true;
}

bool is_frame_wait(unsigned command) { return command == 0x62 || command == 0x63; }

// A 60 Hz or 50 Hz frame wait and up to 15 more directly after it make one
// wait code; a frame wait at the loop point starts a run of its own.
// Returns how many follow the one at the given offset.
int frames_after(std::size_t at) {
  int frames = 0;
  std::size_t next = at + 1;
  while (frames < longest_frame_run && is_frame_wait(vgm[next]) && next != loop_point) {
    ++frames;
    ++next;
  }
  return frames;
}

// An SN76489 write: latch bytes (bit 7 set) as they are, data bytes with
// bit 6 cleared.
unsigned char psg_code(unsigned value) {
  return static_cast<unsigned char>((value & 0x80) ? value : value & 0x3F);
}

// A wait of n samples becomes (n / 17) AND 0x1F units; none when that is 0.
unsigned sample_wait_units(std::size_t at) { return (le16_at(at + 1) / 17) & 0x1F; }

// Commands that make no code; returns the bytes the command takes.
std::size_t silent_command(std::size_t at, unsigned command) {
  if (command == 0x4F) return 2;                      // Game Gear stereo
  if (command >= 0x70 && command <= 0x7F) return 1;   // wait of 1 to 16 samples
  return skip_command(at, command);
}

// Walks the command stream from its start to the end of the sound data or
// of the file, storing codes from sn7 + 2 on. The first command is handled
// even when the stream is empty; it then reads as the zero byte past the
// data. The state the loop needs stays in locals.
void walk_commands() {
  const unsigned char* const in = vgm;
  const std::size_t end = vgm_end;
  const std::size_t loop_at = loop_point;
  unsigned char* out = sn7 + 2;
  std::size_t at = stream_start < end ? stream_start : end;
  do {
    if (at == loop_at) meet_loop_point(static_cast<std::size_t>(out - sn7));
    unsigned command = in[at];
    if (command == 0x50) {
      // Writes come in runs, taken in one loop; past the data the zero
      // bytes end the run.
      do {
        *out++ = psg_code(in[at + 1]);
        at += 2;
      } while (in[at] == 0x50 && at != loop_at);
    } else if (is_frame_wait(command)) {
      int frames = frames_after(at);
      print_frame_run(frames, static_cast<std::int32_t>(at - stream_start));
      *out++ = static_cast<unsigned char>(wait_code + frames);
      at += 1 + static_cast<std::size_t>(frames);
    } else if (command == 0x61) {
      unsigned units = sample_wait_units(at);
      *out = static_cast<unsigned char>(wait_code + units);  // kept only when not 0
      out += units != 0;
      at += 3;
    } else if (command == 0x66) {
      break;
    } else {
      at += silent_command(at, command);
    }
  } while (at < end);
  *out++ = end_code;
  sn7_count = static_cast<std::size_t>(out - sn7);
}

}  // namespace

std::int32_t convert_vgm(const char* path, const unsigned char* input, std::int32_t length,
                         byte_buffer& output) {
  vgm = input;
  vgm_end = static_cast<std::size_t>(length);
  vgm_path = path;
  vgm_version = le32_at(0x08);
  stream_start = find_stream_start();
  loop_point = find_loop_point();
  // Each command emits at most one code, so the stream is at most the loop
  // word, one code per byte of the command stream and the end code.
  std::size_t stream_bytes = stream_start < vgm_end ? vgm_end - stream_start : 1;
  std::size_t output_size = 0;
  grow_buffer(output, output_size, 0, stream_bytes + 3);
  sn7 = output.get();
  sn7[0] = 0;
  sn7[1] = 0;
  sn7_count = 2;
  loop_met = false;
  walk_commands();
  if (loop_wanted && !loop_met) print_text("warning, the loop point was not met.\n");
  return static_cast<std::int32_t>(sn7_count);
}
