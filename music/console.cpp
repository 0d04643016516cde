// Console messages on standard output. A long tune gives millions of
// frame-wait diagnostics, so the walk formats them by hand (notes.hpp) into
// one buffer that goes to the standard output stream in large blocks; every
// other message goes through the same stream after that buffer, keeping the
// order.
//
// Only the main thread prints. A failure told from a signal handler, in any
// thread, must come after all that was printed (silence_console): each use
// of the stream is marked, and once the console is silenced the main thread
// prints nothing more.
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "notes.hpp"
#include "tunepress.hpp"

namespace {

constexpr std::size_t console_size = 2 * note_room_limit;

char console_buffer[console_size];
std::size_t console_used = 0;

std::atomic<bool> console_in_use{false};
std::atomic<bool> console_silenced{false};
static_assert(std::atomic<bool>::is_always_lock_free, "signal handlers use the console flags");

// Marks a use of standard output; a silenced console waits here for the
// end of the process.
struct console_use {
  console_use() {
    console_in_use = true;
    while (console_silenced) {
      console_in_use = false;
      pause();
    }
  }
  console_use(const console_use&) = delete;
  console_use& operator=(const console_use&) = delete;
  ~console_use() { console_in_use = false; }
};

void flush_console() {
  console_use use;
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
  console_use use;
  std::fputs(text, stdout);
}

void print_path_message(const char* format, const char* path) {
  flush_console();
  console_use use;
  std::printf(format, path);
}

char* note_room(std::size_t bytes) {
  if (console_used > console_size - bytes) flush_console();
  return console_buffer + console_used;
}

void notes_written(char* end) { console_used = static_cast<std::size_t>(end - console_buffer); }

void print_notes(const char* notes, std::size_t length) {
  flush_console();
  console_use use;
  if (length != 0) std::fwrite(notes, 1, length, stdout);
}

void print_summary(std::int32_t vgm_length, std::int32_t sn7_length) {
  flush_console();
  console_use use;
  std::printf("vgm = %d, sn7 = %d\n", static_cast<int>(vgm_length), static_cast<int>(sn7_length));
}

// A console that could not be written makes the run fail, since nobody saw
// what it had to say.
void finish(int status) {
  flush_console();
  console_use use;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("Cannot write :standard output\n", stderr);
    std::_Exit(1);
  }
  std::exit(status);
}

void silence_console() {
  console_silenced = true;
  // The main thread is not printing when it is the one here.
  bool main_thread = syscall(SYS_gettid) == getpid();
  while (console_in_use && !main_thread) {
  }
}

void fail(const char* format, const char* path) {
  print_path_message(format, path);
  finish(1);
}
