// Console messages on standard output. A long tune gives millions of
// frame-wait diagnostics, so the walk formats them by hand (notes.hpp) into
// one buffer that goes to the standard output stream in large blocks; every
// other message goes through the same stream after that buffer, keeping the
// order.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "notes.hpp"
#include "tunepress.hpp"

namespace {

constexpr std::size_t console_size = 2 * note_room_limit;

char console_buffer[console_size];
std::size_t console_used = 0;

void flush_console() {
  if (console_used != 0) std::fwrite(console_buffer, 1, console_used, stdout);
  console_used = 0;
}

}  // namespace

char* put_long_decimal(char* text, std::uint32_t value) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count != 0) *text++ = digits[--count];
  return text;
}

void print_text(const char* text) {
  flush_console();
  std::fputs(text, stdout);
}

void print_path_message(const char* format, const char* path) {
  flush_console();
  std::printf(format, path);
}

char* note_room(std::size_t bytes) {
  if (console_used > console_size - bytes) flush_console();
  return console_buffer + console_used;
}

void notes_written(char* end) { console_used = static_cast<std::size_t>(end - console_buffer); }

void print_notes(const char* notes, std::size_t length) {
  flush_console();
  if (length != 0) std::fwrite(notes, 1, length, stdout);
}

void print_summary(std::int32_t vgm_length, std::int32_t sn7_length) {
  flush_console();
  std::printf("vgm = %d, sn7 = %d\n", static_cast<int>(vgm_length), static_cast<int>(sn7_length));
}

// A console that could not be written makes the run fail, since nobody saw
// what it had to say.
void finish(int status) {
  flush_console();
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("Cannot write :standard output\n", stderr);
    std::_Exit(1);
  }
  std::exit(status);
}

void fail(const char* format, const char* path) {
  print_path_message(format, path);
  finish(1);
}
