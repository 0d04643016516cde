// Console messages on standard output. A long tune gives millions of
// frame-wait notes, so the walk formats them by hand (notes.hpp) into one
// buffer that goes to the standard output stream in large blocks; every
// other message goes through the same stream after that buffer, keeping the
// order.
#include <cstdio>

#include "notes.hpp"
#include "tunepress.hpp"

namespace {

constexpr std::size_t console_size = 2 * note_room_limit;

char console_buffer[console_size];
std::size_t console_used = 0;
bool console_quiet = false;

void flush_console() {
  if (console_used != 0) std::fwrite(console_buffer, 1, console_used, stdout);
  console_used = 0;
}

}  // namespace

void set_quiet_console(bool quiet) { console_quiet = quiet; }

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

// A quiet console formats the notes all the same, and forgets them.
void notes_written(char* end) {
  if (!console_quiet) console_used = static_cast<std::size_t>(end - console_buffer);
}

void print_summary(std::size_t vgm_length, std::size_t sn7_length) {
  if (console_quiet) return;
  flush_console();
  std::printf("vgm = %llu, sn7 = %llu\n", static_cast<unsigned long long>(vgm_length),
              static_cast<unsigned long long>(sn7_length));
}

bool check_console() {
  flush_console();
  return std::fflush(stdout) == 0 && !std::ferror(stdout);
}
