// tunepress [-q] VGM_FILE SN7_FILE: converts a VGM sound log (or a
// gzip-compressed .vgz one) into an sn7 stream for the Master System's
// SN76489.
#include <signal.h>

#include <cstring>
#include <new>

#include "tunepress.hpp"

namespace {

const char usage_text[] =
    "Usage: tunepress [-q] VGM_FILE SN7_FILE\n"
    "Converts the SN76489 writes and waits of a VGM sound log (plain, or\n"
    "gzip-compressed as .vgz) into an sn7 stream: a 16-bit loop word, one-byte\n"
    "sound-chip writes and frame-wait codes, and the end code 0x60. Commands for\n"
    "other chips are skipped. Notes on the waits and skipped commands, and a\n"
    "summary line, go to standard output, as do warnings and errors; the exit\n"
    "status is 0 on success and 1 on any failure.\n"
    "  -q, --quiet    (first argument only) no notes and no summary line\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n";

bool is_option(const char* argument, const char* short_name, const char* long_name) {
  return std::strcmp(argument, short_name) == 0 || std::strcmp(argument, long_name) == 0;
}

// A lone --help, -h or --version answers and ends the run.
void answer_option(const char* argument) {
  if (is_option(argument, "-h", "--help")) {
    print_text(usage_text);
    finish(0);
  }
  if (std::strcmp(argument, "--version") == 0) {
    print_text("tunepress " SMS_VERSION "\n");
    finish(0);
  }
}

// The whole run, the input read and the stream made before the sn7 file is
// touched. A console that cannot be written by then fails the run first.
[[noreturn]] void convert(const char* vgm_path, const char* sn7_path) {
  try {
    vgm_data vgm = read_vgm(vgm_path, sn7_path);
    sn7_stream sn7 = convert_vgm(vgm_path, vgm);
    check_console();
    const sn7_piece pieces[] = {{sn7.loop_word, sizeof sn7.loop_word},
                                {sn7.codes.data.get(), sn7.codes_length},
                                {&sn7_end_code, 1}};
    write_sn7(sn7_path, pieces, 3);
    print_summary(vgm.length, sizeof sn7.loop_word + sn7.codes_length + 1);
  } catch (const std::bad_alloc&) {
    fail("Out of memory :%s\n", vgm_path);
  }
  finish(0);
}

}  // namespace

int main(int argc, char** argv) {
  // A closed pipe or a file size limit makes a write fail, which is
  // reported, rather than end the process without a word.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  int first = 1;
  if (argc > 1 && is_option(argv[1], "-q", "--quiet")) {
    set_quiet_console(true);
    first = 2;
  }
  int paths = argc - first;
  if (paths == 1) answer_option(argv[first]);
  if (paths < 2) {
    print_text("more arguments are needed\n");
    finish(1);
  }
  convert(argv[first], argv[first + 1]);
}
