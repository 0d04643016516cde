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

const char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Two digits of 0 to 99 as characters, the first in the low byte.
std::uint64_t digit_pair(std::uint32_t value) {
  const char* pair = digit_pairs + 2 * value;
  return static_cast<unsigned char>(pair[0]) | static_cast<std::uint64_t>(pair[1]) << 8;
}

// Writes the decimal digits of value at text one at a time; returns the end.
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

// Number of decimal digits of a value below 10^8. Made from comparisons
// alone, so that where the next message goes does not wait for the digits.
int short_decimal_width(std::uint32_t value) {
  return 1 + (value >= 10) + (value >= 100) + (value >= 1000) + (value >= 10000) +
         (value >= 100000) + (value >= 1000000) + (value >= 10000000);
}

// Writes the decimal digits of value at text and returns the end; may
// store up to 10 bytes. Numbers below 10^8, all that a stream position
// usually needs, are made as eight characters in one word, two digits at a
// time, with the leading zeros then shifted out.
char* put_position(char* text, std::uint32_t value) {
  if (value >= 100000000) return put_decimal(text, value);
  std::uint32_t high = value / 10000;
  std::uint32_t low = value % 10000;
  std::uint64_t word = digit_pair(high / 100) | digit_pair(high % 100) << 16 |
                       digit_pair(low / 100) << 32 | digit_pair(low % 100) << 48;
  int width = short_decimal_width(value);
  word >>= 8 * (8 - width);
  for (int at = 0; at < 8; ++at) text[at] = static_cast<char>(word >> (8 * at));
  return text + width;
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
  // frames is 0 to 15: "k/" is two or three characters.
  char* text = console_room();
  int tens = frames >= 10;
  text[0] = '1';
  text[tens] = static_cast<char>('0' + frames - 10 * tens);
  text[tens + 1] = '/';
  char* end = text + tens + 2;
  end = put_position(end, static_cast<std::uint32_t>(position));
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
