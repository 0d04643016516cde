// Console messages on standard output. A long tune gives millions of
// frame-wait diagnostics, so they are formatted by hand into one buffer that
// goes to the standard output stream in large blocks; every other message
// goes through the same stream after that buffer, keeping the order.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tunepress.hpp"

namespace {

constexpr std::size_t console_size = 1 << 16;
// Longest diagnostic: "15/2147483647 ".
constexpr std::size_t longest_diagnostic = 16;

char console_buffer[console_size];
std::size_t console_used = 0;

void flush_console() {
  if (console_used != 0) std::fwrite(console_buffer, 1, console_used, stdout);
  console_used = 0;
}

char* console_room() {
  if (console_used > console_size - longest_diagnostic) flush_console();
  return console_buffer + console_used;
}

// Writes the decimal digits of value at text; returns the end.
char* put_decimal(char* text, std::uint32_t value) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count != 0) *text++ = digits[--count];
  return text;
}

}  // namespace

void print_text(const char* text) {
  flush_console();
  std::fputs(text, stdout);
}

void print_path_message(const char* format, const char* path) {
  flush_console();
  std::printf(format, path);
}

void print_frame_run(int frames, std::int32_t position) {
  char* text = console_room();
  char* end = put_decimal(text, static_cast<std::uint32_t>(frames));
  *end++ = '/';
  end = put_decimal(end, static_cast<std::uint32_t>(position));
  *end++ = ' ';
  console_used += static_cast<std::size_t>(end - text);
}

void print_ignored(unsigned command) {
  static const char hex_digits[] = "0123456789ABCDEF";
  char* text = console_room();
  std::memcpy(text, "[IGNORE 0x", 10);
  text[10] = hex_digits[(command >> 4) & 0xF];
  text[11] = hex_digits[command & 0xF];
  text[12] = ']';
  text[13] = ',';
  console_used += 14;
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
