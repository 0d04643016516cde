// tunepress [-q] [--hz=60|50] [--retune] VGM_FILE SN7_FILE: converts a VGM sound log (or a
// gzip-compressed .vgz one) into an sn7 stream for the Master System's
// SN76489.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

#include "cleanup.hpp"
#include "tunepress.hpp"

namespace {

const char usage_text[] =
    "Usage: tunepress [-q] [--hz=60|50] [--retune] VGM_FILE SN7_FILE\n"
    "Converts the SN76489 writes and waits of a VGM sound log (plain, or\n"
    "gzip-compressed as .vgz) into an sn7 stream: a 16-bit loop word, one-byte\n"
    "sound-chip writes and frame-wait codes, and the end code 0x60. Commands for\n"
    "other chips are skipped. An SN7_FILE name ending in .sn7z gets the stream's\n"
    "compressed form, which the same player plays. Notes on the waits and skipped\n"
    "commands, and a summary line, go to standard output, as do warnings and\n"
    "errors; the exit status is 0 on success and 1 on any failure.\n"
    "  -q, --quiet    no notes and no summary line\n"
    "  --hz=60, --hz=50\n"
    "                 a stream for a console of that frame rate: frames of 735\n"
    "                 or 882 samples, frame waits counted at their real length\n"
    "  --retune       a tune for a sound generator of another clock: its tone\n"
    "                 periods rescaled to the console's (PAL's with --hz=50)\n"
    "The options come before the paths, in any order.\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n";

bool is_option(const char* argument, const char* short_name, const char* long_name) {
  return std::strcmp(argument, short_name) == 0 || std::strcmp(argument, long_name) == 0;
}

const char* message_of(tune_fault fault) {
  switch (fault) {
    case tune_fault::cannot_open: return "Cannot open :%s\n";
    case tune_fault::cannot_read: return "Cannot read :%s\n";
    case tune_fault::out_of_memory: return "Out of memory :%s\n";
    case tune_fault::not_vgm: return "Not a VGM file :%s\n";
    case tune_fault::cannot_inflate: return "Cannot inflate :%s\n";
    case tune_fault::too_large: return "The VGM file is too large :%s\n";
    case tune_fault::same_file: return "Input and output are the same file :%s\n";
    case tune_fault::loop_beyond_limit: return "The loop point is beyond 65535 bytes of output :%s\n";
    case tune_fault::loop_without_wait: return "The loop holds no wait :%s\n";
    case tune_fault::cannot_write: return "Cannot write :%s\n";
    case tune_fault::cannot_compress: return "Cannot compress :%s\n";
    case tune_fault::console_unwritable:
    case tune_fault::none: break;
  }
  return "";
}

// Everything printed goes out before the run ends; a console that could not
// be written fails the run, on standard error since standard output is gone.
int end_run(int status) {
  if (check_console()) return status;
  std::fputs("Cannot write :standard output\n", stderr);
  return 1;
}

int report(const tune_failure& failure) {
  if (failure.fault != tune_fault::console_unwritable) {
    print_path_message(message_of(failure.fault), failure.path.c_str());
  }
  return end_run(1);
}

// A lone --help, -h or --version: answered, with its exit status.
bool answered(const char* argument, int& status) {
  const bool help = is_option(argument, "-h", "--help");
  if (!help && std::strcmp(argument, "--version") != 0) return false;
  print_text(help ? usage_text : "tunepress " SMS_VERSION "\n");
  status = end_run(0);
  return true;
}

int convert(const char* vgm_path, const char* sn7_path, const press_options& options) {
  press_lengths lengths;
  tune_failure failure;
  try {
    failure = press_tune(vgm_path, sn7_path, options, lengths);
  } catch (const std::bad_alloc&) {
    failure = {tune_fault::out_of_memory, vgm_path};
  }
  if (failure) return report(failure);
  print_summary(lengths.vgm, lengths.sn7);
  return end_run(0);
}

// The options before the paths: -q, --hz=60 or 50, --retune. Returns the
// index of the first path; false in `known` for a --hz of another rate.
int read_options(int argc, char** argv, press_options& options, bool& known) {
  int at = 1;
  known = true;
  for (; at < argc; ++at) {
    const char* a = argv[at];
    if (is_option(a, "-q", "--quiet")) {
      set_quiet_console(true);
    } else if (std::strcmp(a, "--retune") == 0) {
      options.retune = true;
    } else if (std::strncmp(a, "--hz", 4) == 0 && (a[4] == '\0' || a[4] == '=')) {
      options.hz = std::strcmp(a, "--hz=60") == 0 ? 60 : std::strcmp(a, "--hz=50") == 0 ? 50 : 0;
      if (options.hz == 0) {
        known = false;
        return at;
      }
    } else {
      break;
    }
  }
  return at;
}

}  // namespace

int main(int argc, char** argv) {
  // A closed pipe or a file size limit makes a write fail, which is
  // reported, rather than end the process without a word.
  common::ignoreBrokenPipe();
  std::signal(SIGXFSZ, SIG_IGN);
  press_options options;
  bool known = true;
  int first = read_options(argc, argv, options, known);
  if (!known) {
    print_path_message("The frame rate is 60 or 50 :%s\n", argv[first]);
    return end_run(1);
  }
  int paths = argc - first;
  int status = 0;
  if (paths == 1 && answered(argv[first], status)) return status;
  if (paths < 2) {
    print_text("more arguments are needed\n");
    return end_run(1);
  }
  return convert(argv[first], argv[first + 1], options);
}
