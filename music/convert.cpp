// Translation of a VGM file into the sn7 stream.
//
// sn7 stream: a 16-bit little-endian loop word (the offset, from the
// stream's first byte, of the codes made from the loop point on; 0 when there
// is no loop), then one-byte codes, then the end code 0x60:
//   0x00-0x3F  SN76489 data byte (bit 6 cleared)
//   0x40-0x4F  wait: 0x40 + k ends the frame, and the next k frames read
//              nothing; it lasts k + 1 frames
//   0x60       end of the stream: on to the loop word's offset within the
//              same frame, or silence and stop when it is 0
//   0x80-0xFF  SN76489 latch byte
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "byte_words.hpp"
#include "walk.hpp"

namespace {

// Version 1.50 and later may move the command stream with the data offset
// field at 0x34 (counted from 0x34); 0 there, or an older file, means 0x40.
std::size_t find_stream_start(const unsigned char* vgm, std::uint32_t version) {
  std::uint32_t data_offset = load_le32(vgm + 0x34);
  if (version < 0x150 || data_offset == 0) return vgm_header_size;
  return 0x34 + static_cast<std::size_t>(data_offset);
}

// The loop offset at 0x1C counts from 0x1C; a loop point outside the command
// stream can never be met.
std::size_t find_loop_point(const unsigned char* vgm, std::size_t start, std::size_t end) {
  std::uint32_t loop_offset = load_le32(vgm + 0x1C);
  std::size_t at = 0x1C + static_cast<std::size_t>(loop_offset);
  if (loop_offset == 0 || at < start || at >= end) return no_loop;
  return at;
}

// Where the commands lie, and how long a frame is: 882 samples when the
// rate field at 0x24 says 50 Hz, else 735; with --hz, that rate's frame
// whatever the field says, frame waits counted on the clock.
command_stream find_stream(const vgm_data& file, const press_options& options) {
  command_stream stream;
  stream.vgm = file.bytes.data.get();
  stream.version = load_le32(stream.vgm + 0x08);
  unsigned rate = options.hz != 0 ? options.hz : load_le32(stream.vgm + 0x24);
  stream.frame_samples = rate == 50 ? 882 : 735;
  stream.frame_waits_on_clock = options.hz != 0;
  stream.start = find_stream_start(stream.vgm, stream.version);
  stream.end = file.length;
  stream.loop_point = find_loop_point(stream.vgm, stream.start, stream.end);
  if (stream.start >= file.length) {
    // An empty stream still has its first command: the zero byte past the
    // data, which means nothing.
    stream.start = file.length;
    stream.end = file.length + 1;
  }
  return stream;
}

// Whether a clock is within 0.5 % of a console's.
bool near(std::uint32_t clock, std::uint32_t console) {
  std::uint32_t apart = clock > console ? clock - console : console - clock;
  return 200ULL * apart <= console;
}

// The sound generator's clock from the header (32 bits at 0x0C, without its
// flag bits 31 and 30); when it is more than 0.5 % from both of the
// console's, a warning, and with --retune the console's clock to retune to
// (PAL's with --hz=50). 0 otherwise, and for a clock field of 0.
std::uint32_t clock_to_retune(const vgm_data& vgm, const press_options& options) {
  std::uint32_t clock = load_le32(vgm.bytes.data.get() + 0x0C) & 0x3FFFFFFF;
  if (clock == 0 || near(clock, ntsc_clock) || near(clock, pal_clock)) return 0;
  char text[128];
  std::snprintf(text, sizeof text,
                "the tune's sound generator runs at %lu Hz: its notes play at another pitch on the console\n",
                static_cast<unsigned long>(clock));
  print_text(text);
  return options.retune ? clock : 0;
}

// Walks the whole stream: to the loop point, meeting it if a command starts
// there, then on from there, so that no run takes in the loop point's
// command. At the loop point the clock's whole frames become codes before
// the loop word is set, and the part of a frame left is dropped, so that
// every pass of the loop plays alike. Sets loop_codes to the codes made
// before the loop point, no_loop when it was not met.
// Sets beyond_limit, and stops, when the loop point lies past what the
// loop word can hold.
walk_state walk_stream(const command_stream& stream, sized_buffer& codes, std::size_t& loop_codes,
                       bool& beyond_limit) {
  walk_state w;
  w.at = stream.start;
  w = walk_commands(stream, w, std::min(stream.loop_point, stream.end), stream.loop_point, codes);
  loop_codes = no_loop;
  if (!w.ended && w.at == stream.loop_point) {
    w = put_clock_frames(stream, w, codes);
    beyond_limit = w.codes > 0xFFFF - 2;
    if (beyond_limit) return w;
    loop_codes = w.codes;
    w.clock = 0;
  }
  if (!w.ended) w = walk_commands(stream, w, stream.end, no_loop, codes);
  return put_clock_frames(stream, w, codes);
}

}  // namespace

tune_failure convert_vgm(const char* vgm_path, const vgm_data& vgm, const press_options& options,
                         sn7_stream& sn7) {
  std::uint32_t retune_from = clock_to_retune(vgm, options);
  command_stream stream = find_stream(vgm, options);
  grow_buffer(sn7.codes, 0, stream.end - stream.start + 64);
  std::size_t loop_codes = no_loop;
  bool beyond_limit = false;
  walk_state w = walk_stream(stream, sn7.codes, loop_codes, beyond_limit);
  if (beyond_limit) return {tune_fault::loop_beyond_limit, vgm_path};
  sn7.codes_length = w.codes;
  if (retune_from != 0) {
    retune_codes(sn7, loop_codes, retune_from, options.hz == 50 ? pal_clock : ntsc_clock);
    if (loop_codes != no_loop && loop_codes > 0xFFFF - 2) return {tune_fault::loop_beyond_limit, vgm_path};
  }
  if (loop_codes != no_loop) {
    // A loop without a wait code would keep a player in one frame for ever.
    const unsigned char* loop = sn7.codes.data.get() + loop_codes;
    const unsigned char* end = sn7.codes.data.get() + sn7.codes_length;
    if (std::none_of(loop, end, is_sn7_wait)) return {tune_fault::loop_without_wait, vgm_path};
    sn7.loop_word[0] = static_cast<unsigned char>((2 + loop_codes) & 0xFF);
    sn7.loop_word[1] = static_cast<unsigned char>((2 + loop_codes) >> 8);
  } else if (load_le32(vgm.bytes.data.get() + 0x1C) != 0) {
    print_text("warning, the loop point was not met.\n");
  }
  const unsigned char* codes = sn7.codes.data.get();
  if (std::all_of(codes, codes + sn7.codes_length, is_sn7_wait))
    print_text("no command of the tune writes the sound generator: the stream is silence\n");
  return {};
}
