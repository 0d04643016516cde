// smsplay [--rom OUT.sms] [--wav OUT.wav [--seconds N]] TUNE.sn7: builds a
// Master System cartridge that plays an sn7 stream with the sn7play player,
// and saves it, records its sound headless, or opens an emulator window.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "cartridge.hpp"
#include "emulator.hpp"
#include "failure.hpp"
#include "files.hpp"
#include "sn7_stream.hpp"

namespace {

constexpr double maxSeconds = 600;

const char usageText[] =
    "Usage: smsplay [--rom OUT.sms] [--wav OUT.wav [--seconds N]] TUNE.sn7\n"
    "Builds a Master System cartridge image that plays the sn7 stream TUNE.sn7\n"
    "with the sn7play player.\n"
    "  --rom FILE     save the image (a \"TMR SEGA\" header with its checksum)\n"
    "  --wav FILE     record the console's sound headless in MAME to a WAV file\n"
    "  --seconds N    with --wav: N seconds (at most 600); by default the intro\n"
    "                 and one pass of the loop, or the whole tune\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n"
    "With neither --rom nor --wav the tune plays in an emulator window\n"
    "(mednafen, or else MAME). --wav needs MAME (Debian: apt-get install mame).\n";

struct Options {
  std::string rom, wav, tune;
  double seconds = 0;  // 0: the tune's own length
};

[[noreturn]] void usageError() {
  std::fputs(usageText, stderr);
  std::exit(1);
}

double parseSeconds(const std::string& text) {
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !(value > 0) || value > maxSeconds)
    throw Failure("--seconds wants a number of seconds above 0 and at most 600: " + text);
  return value;
}

std::string valueOf(int& i, int argc, char** argv) {
  if (i + 1 >= argc) throw Failure(std::string(argv[i]) + " needs a value (see --help)");
  return argv[++i];
}

Options parseOptions(int argc, char** argv) {
  Options o;
  std::string seconds;
  bool tune = false, optionsDone = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (optionsDone || a.empty() || a[0] != '-' || a == "-") {
      if (tune) usageError();
      o.tune = a;
      tune = true;
    } else if (a == "--") {
      optionsDone = true;
    } else if (a == "--rom") {
      o.rom = valueOf(i, argc, argv);
    } else if (a == "--wav") {
      o.wav = valueOf(i, argc, argv);
    } else if (a == "--seconds") {
      seconds = valueOf(i, argc, argv);
    } else {
      throw Failure("unknown option: " + a + " (see --help)");
    }
  }
  if (!tune) usageError();
  if (!seconds.empty() && o.wav.empty()) throw Failure("--seconds goes with --wav");
  if (!seconds.empty()) o.seconds = parseSeconds(seconds);
  return o;
}

bool answered(int argc, char** argv) {
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (!std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help")) {
      std::fputs(usageText, stdout);
      return true;
    }
    if (!std::strcmp(argv[i], "--version")) {
      std::puts("smsplay " SMS_VERSION);
      return true;
    }
  }
  return false;
}

double tuneSeconds(const Sn7Stream& stream) {
  return std::min(maxSeconds, static_cast<double>(sn7Frames(stream)) / framesPerSecond);
}

void play(const Options& o) {
  Sn7Stream stream = readSn7(o.tune);
  for (const std::string& out : {o.rom, o.wav})
    if (!out.empty() && sameFile(out, o.tune)) throw Failure("the output is the tune file itself: " + out);
  std::string codePath;
  std::vector<uint8_t> code = readPlayerCode(codePath);
  std::vector<uint8_t> image = buildCartridge(code, stream.bytes, codePath, o.tune);
  if (!o.rom.empty()) writeOutput(o.rom, image);
  if (!o.rom.empty() && o.wav.empty()) return;
  TempFolder work;
  std::string romPath = work.file("tune.sms");
  writeOutput(romPath, image);
  if (o.wav.empty())
    openWindow(romPath, work.path());
  else
    recordWav(romPath, o.seconds > 0 ? o.seconds : tuneSeconds(stream), o.wav, work.path());
}

}  // namespace

int main(int argc, char** argv) {
  if (answered(argc, argv)) return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  try {
    play(parseOptions(argc, argv));
  } catch (const Failure& f) {
    std::fprintf(stderr, "smsplay: %s\n", f.what());
    return 1;
  } catch (const std::bad_alloc&) {
    std::fputs("smsplay: out of memory\n", stderr);
    return 1;
  }
  return 0;
}
