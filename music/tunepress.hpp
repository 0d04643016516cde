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
// output through here, in order.
void print_text(const char* text);
void print_path_message(const char* format, const char* path);
// Room for diagnostics (notes.hpp) in the console buffer: at least bytes,
// at most note_room_limit. They are written at the pointer returned and
// taken as printed by notes_written with their end.
constexpr std::size_t note_room_limit = 1 << 16;
char* note_room(std::size_t bytes);
void notes_written(char* end);
// Prints length bytes of notes made elsewhere, after all printed so far.
void print_notes(const char* notes, std::size_t length);
void print_summary(std::int32_t vgm_length, std::int32_t sn7_length);
// Ends the process with the status, once everything printed has gone out.
[[noreturn]] void finish(int status);
// Prints the message with the path and ends the process with status 1.
[[noreturn]] void fail(const char* format, const char* path);
// From a signal handler: waits until the main thread is not printing and
// keeps it from printing again, so that what the handler writes with
// write(2) comes last.
void silence_console();

// Byte buffers (byte_buffer.cpp): left uninitialised, so that only the
// pages the data reaches are ever touched.
using byte_buffer = std::unique_ptr<unsigned char[]>;
// Makes room for at least needed bytes, keeping the first kept ones; the
// size at least doubles, so that growing step by step stays linear.
void grow_buffer(byte_buffer& buffer, std::size_t& size, std::size_t kept, std::size_t needed);

// Input and output files (vgm_file.cpp). The VGM data stays readable until
// the end of the run, followed by zero bytes: at least vgm_padding, and up to
// the header's size when the data is shorter.
const unsigned char* read_vgm(const char* path, std::int32_t& vgm_length);
// The sn7 file is written piece by piece as the stream is made: opening it
// empties it. A failure to open, write or close it is kept, and told by
// report_sn7 once the walk's notes are all on the console. open_sn7,
// put_sn7_pieces and close_sn7 may be called from another thread than the
// main one, one at a time.
void open_sn7(const char* path);
// A stretch of the stream somewhere in memory; several are written in one go.
struct sn7_piece {
  const unsigned char* data;
  std::size_t length;
};
void put_sn7_pieces(const sn7_piece* pieces, std::size_t count);
void close_sn7();
void report_sn7();
// Whether the path names the mapped input file, which must not be emptied
// while it is read.
bool sn7_may_be_input(const char* path);

// gzip (.vgz) inflation (vgz_inflate.cpp).
bool is_gzip(const unsigned char* data, std::size_t length);
std::size_t inflate_vgz(const char* path, const unsigned char* packed, std::size_t packed_length,
                        byte_buffer& plain, std::size_t& plain_size);

// Translation (convert.cpp): writes the sn7 stream of the VGM data to the
// sn7 file; returns the stream's length.
std::int32_t convert_vgm(const char* vgm_path, const char* sn7_path, const unsigned char* input,
                         std::int32_t length);
