// tunepress: VGM sound logs (plain or gzip-compressed) to the sn7 stream
// that a Master System program feeds to its SN76489.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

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
// Sends out all printed so far; ends the run like finish when standard
// output cannot be written.
void check_console();
// Ends the process with the status, once everything printed has gone out.
[[noreturn]] void finish(int status);
// Prints the message with the path and ends the process with status 1.
[[noreturn]] void fail(const char* format, const char* path);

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
// Reads the whole file, inflating it when it is gzip-compressed; refuses
// it when it is the sn7 file too, or not a VGM file.
vgm_data read_vgm(const char* path, const char* sn7_path);

// gzip (.vgz) inflation (vgz_inflate.cpp): the data of the packed bytes,
// its length, or a failure message.
bool is_gzip(const unsigned char* data, std::size_t length);
vgm_data inflate_vgz(const char* path, const unsigned char* packed, std::size_t packed_length);

// A stretch of the sn7 stream in memory; the file is written from several.
struct sn7_piece {
  const unsigned char* data;
  std::size_t length;
};
// Writes the pieces as the sn7 file (sn7_file.cpp). A regular file, or a
// path where there is none yet, is written beside it and put in its place
// once whole, so that a failure leaves it as it was; a device or a pipe is
// written in place.
void write_sn7(const char* path, const sn7_piece* pieces, std::size_t count);

// Translation (convert.cpp): the sn7 stream of the VGM data, made in
// memory; a loop point that cannot be met is warned of, a loop that cannot
// be played is refused.
struct sn7_stream {
  unsigned char loop_word[2] = {0, 0};
  sized_buffer codes;  // the codes before the end code
  std::size_t codes_length = 0;
};
constexpr unsigned char sn7_end_code = 0x60;
sn7_stream convert_vgm(const char* vgm_path, const vgm_data& vgm);
