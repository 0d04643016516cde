// tunepress VGM_FILE SN7_FILE: converts a VGM sound log (or a gzip-compressed
// .vgz one) into an sn7 stream for the Master System's SN76489.
#include <cstring>
#include <new>

#include "tunepress.hpp"

namespace {

std::int32_t vgm_length = 0;
std::int32_t sn7_length = 0;

const char usage_text[] =
    "Usage: tunepress VGM_FILE SN7_FILE\n"
    "Converts the SN76489 writes and waits of a VGM sound log (plain, or\n"
    "gzip-compressed as .vgz) into an sn7 stream: a 16-bit loop word, one-byte\n"
    "sound-chip writes and wait codes, and the end code 0x60. Commands for\n"
    "other chips are skipped. Progress notes and the summary go to standard\n"
    "output; the exit status is 0 on success and 1 on any failure.\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n"
    "A long tune is walked on as many threads as there are processors;\n"
    "TUNEPRESS_THREADS=N (1 to 64) sets their number.\n";

// A lone --help, -h or --version answers and ends the run.
void answer_option(const char* argument) {
  if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
    print_text(usage_text);
    finish(0);
  }
  if (std::strcmp(argument, "--version") == 0) {
    print_text("tunepress " SMS_VERSION "\n");
    finish(0);
  }
}

[[noreturn]] void run(int argc, char** argv) {
  if (argc == 2) answer_option(argv[1]);
  if (argc < 3) {
    print_text("more arguments are needed\n");
    finish(1);
  }
  const unsigned char* vgm = read_vgm(argv[1], vgm_length);
  sn7_length = convert_vgm(argv[1], argv[2], vgm, vgm_length);
  print_summary(vgm_length, sn7_length);
  finish(0);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    run(argc, argv);
  } catch (const std::bad_alloc&) {
    // Out of memory: no message, as for any failed allocation.
    finish(1);
  }
}
