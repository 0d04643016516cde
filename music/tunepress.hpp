// tunepress: VGM sound logs (plain or gzip-compressed) to the sn7 stream
// that a Master System program feeds to its SN76489.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Bytes kept at zero past the data read, so that a command whose operands
// run past the end of the data reads them as 0.
constexpr std::size_t vgm_padding = 32;

// The VGM header is 0x40 bytes at least; shorter files read as zeros there.
constexpr std::size_t vgm_header_size = 0x40;

// Largest input accepted: its length must fit the summary's signed 32-bit count.
constexpr std::size_t vgm_length_limit = 0x7FFFFFFF;

// Console (console.cpp): every message of the program goes to standard
// output through here, in order. A quiet console drops the notes and the
// summary line, and prints warnings and failures only.
void set_quiet_console(bool quiet);
void print_text(const char* text);
void print_path_message(const char* format, const char* path);
// Room for notes (notes.hpp) in the console buffer: at least bytes, at most
// note_room_limit. They are written at the pointer returned and taken as
// printed by notes_written with their end.
constexpr std::size_t note_room_limit = 1 << 16;
char* note_room(std::size_t bytes);
void notes_written(char* end);
void print_summary(std::size_t vgm_length, std::size_t sn7_length);
// Sends out all printed so far; false when standard output cannot be
// written (the run then fails, since nobody saw what it had to say).
bool check_console();

// What stopped a run, and the file it names; main words it (main.cpp).
enum class tune_fault {
  none,
  cannot_open,        // an input or the output cannot be opened or made
  cannot_read,
  out_of_memory,
  not_vgm,
  cannot_inflate,
  too_large,
  same_file,          // the output is the input (path: the output)
  loop_beyond_limit,  // the loop point lies past 65535 bytes of output
  loop_without_wait,
  cannot_write,
  cannot_compress,     // the sn7z encoder refused the plain stream (never for one made here)
  console_unwritable,  // standard output (no path)
};
struct tune_failure {
  tune_fault fault = tune_fault::none;
  std::string path;
  explicit operator bool() const { return fault != tune_fault::none; }
};

// Byte buffers (byte_buffer.cpp): left uninitialised, so that only the
// pages the data reaches are ever touched.
using byte_buffer = std::unique_ptr<unsigned char[]>;
struct sized_buffer {
  byte_buffer data;
  std::size_t size = 0;
};
// Makes room for at least needed bytes, keeping the first kept ones; the
// size at least doubles, so that growing step by step stays linear.
void grow_buffer(sized_buffer& buffer, std::size_t kept, std::size_t needed);

// The VGM file as read (vgm_file.cpp): its bytes, followed by zero bytes,
// at least vgm_padding of them, and up to the header's size when the data
// is shorter.
struct vgm_data {
  sized_buffer bytes;
  std::size_t length = 0;
};
// Reads the whole input (opened already), inflating it when it is
// gzip-compressed; refuses it when it is not a VGM file, telling that from
// its first bytes, before reading on.
tune_failure read_vgm(const char* path, int input, vgm_data& vgm);

// gzip (.vgz) inflation (vgz_inflate.cpp): the data of the packed bytes.
bool is_gzip(const unsigned char* data, std::size_t length);
tune_failure inflate_vgz(const char* path, const unsigned char* packed, std::size_t packed_length,
                         vgm_data& plain);

// What the options ask of the translation.
struct press_options {
  // 0: as the file says; 60 or 50: a stream for a console of that frame
  // rate, frame waits counted on the sample clock at their real length.
  unsigned hz = 0;
  // Tone periods rescaled to the console's clock when the tune's sound
  // generator runs at another.
  bool retune = false;
};

// Translation (convert.cpp): the sn7 stream of the VGM data, made in
// memory; a loop point that cannot be met, a sound generator of another
// clock and a tune without a write to it are warned of, a loop that cannot
// be played is refused.
struct sn7_stream {
  unsigned char loop_word[2] = {0, 0};
  sized_buffer codes;  // the codes before the end code
  std::size_t codes_length = 0;
};
constexpr unsigned char sn7_end_code = 0x60;
// A wait code of the plain stream (0x40-0x5F).
constexpr bool is_sn7_wait(unsigned char code) { return (code & 0xE0) == 0x40; }
tune_failure convert_vgm(const char* vgm_path, const vgm_data& vgm, const press_options& options,
                         sn7_stream& sn7);

// The console's sound generator clocks: NTSC, and PAL (50 Hz consoles).
constexpr std::uint32_t ntsc_clock = 3579545;
constexpr std::uint32_t pal_clock = 3546893;

// Retuning (retune.cpp): the codes with every tone period (10 bits, as the
// chip holds it after each write) rescaled from the tune's clock to the
// console's, rounded and kept within 1 to 1023; each tone written as a
// latch and a data byte. loop_codes (the loop's offset in the codes, or
// SIZE_MAX for none) is moved with it.
void retune_codes(sn7_stream& sn7, std::size_t& loop_codes, std::uint32_t from_clock, std::uint32_t to_clock);

// The compressed form (press_sn7z.cpp): wanted for an output path ending
// ".sn7z"; made from the plain stream, or that stream itself when
// compressing it would not make it smaller.
bool wants_sn7z(const char* path);
tune_failure compress_sn7(const char* vgm_path, const sn7_stream& sn7, std::vector<unsigned char>& out);

// The whole run (press.cpp): the input opened, the output checked against
// it, the input read and translated, the notes sent out, then the sn7 file
// written whole (see common/outputs.hpp). The lengths are for the summary.
struct press_lengths {
  std::size_t vgm = 0;
  std::size_t sn7 = 0;
};
tune_failure press_tune(const char* vgm_path, const char* sn7_path, const press_options& options,
                        press_lengths& lengths);
