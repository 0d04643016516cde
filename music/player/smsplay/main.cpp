// smsplay [--rom OUT.sms] [--wav OUT.wav [--seconds N]] [--sfx=EFFECT.sn7@FRAME]...
// TUNE.sn7: builds a Master System cartridge that plays an sn7 stream with
// the sn7play player, sound effects over it at the frames given, and saves
// it, records its sound headless, or opens an emulator window.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "tune_cartridge.hpp"
#include "cleanup.hpp"
#include "console.hpp"
#include "emulator.hpp"
#include "failure.hpp"
#include "files.hpp"
#include "sn7_stream.hpp"
#include "temp_folder.hpp"

namespace {

// Bounds both --seconds and a tune's own length. The usage text and parseSeconds's message spell
// out 600 and must change with it.
constexpr double maxSeconds = 600;

// Goes to standard output for --help, and to standard error when the command line has the wrong
// shape.
const char usageText[] =
    "Usage: smsplay [--rom OUT.sms] [--wav OUT.wav [--seconds N]]\n"
    "               [--sfx=EFFECT.sn7@FRAME]... TUNE.sn7\n"
    "Builds a Master System cartridge image that plays the sn7 stream TUNE.sn7\n"
    "(plain, or the compressed form tunepress writes as .sn7z) with the sn7play\n"
    "player.\n"
    "  --rom FILE     save the image (a \"TMR SEGA\" header with its checksum)\n"
    "  --wav FILE     record the console's sound headless in MAME to a WAV file\n"
    "  --seconds N    with --wav: N seconds (at most 600); by default the intro\n"
    "                 and one pass of the loop, or the whole tune\n"
    "  --sfx=EFFECT.sn7@FRAME\n"
    "                 start the sound effect EFFECT.sn7 (an sn7 stream, either\n"
    "                 form) over the tune at its frame FRAME (0 to 65534),\n"
    "                 priority 0; repeatable\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n"
    "With neither --rom nor --wav the tune plays in an emulator window\n"
    "(mednafen, or else MAME). --wav needs MAME (Debian: apt-get install mame).\n";

// An empty rom or wav means that the option was not given. Each start refers to its effect by
// index into effects, so the order of that list must not change once starts are noted.
struct Options {
  std::string rom, wav, tune;
  double seconds = 0;  // 0: the tune's own length
  std::vector<std::string> effects;  // the effect files, each once
  std::vector<EffectStart> starts;
};

// The command line's shape is wrong: main shows the usage on standard
// error.
struct UsageError {};

[[noreturn]] void usageError() { throw UsageError{}; }

double parseSeconds(const std::string& text) {
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // Written as !(value > 0) so that "nan", which strtod accepts, is refused too; "inf" fails the
  // upper bound and "10s" stops strtod before the end. Zero must not pass, because in Options it
  // stands for the tune's own length.
  if (text.empty() || *end != '\0' || !(value > 0) || value > maxSeconds)
    throw Failure("--seconds wants a number of seconds above 0 and at most 600: " + text);
  return value;
}

// EFFECT.sn7@FRAME (the last "@" parts them): the effect noted in o.
void addEffect(const std::string& value, Options& o) {
  size_t at = value.rfind('@');
  std::string frame = at == std::string::npos ? "" : value.substr(at + 1);
  // Five digits are enough for 65534 and keep std::stoul in range; it is called only once digits
  // is true.
  bool digits = !frame.empty() && frame.size() <= 5 &&
                std::all_of(frame.begin(), frame.end(), [](char c) { return c >= '0' && c <= '9'; });
  // 65535 can't be a frame, since 0xFFFF ends the table of effects that the cartridge's main
  // program walks.
  if (at == 0 || !digits || std::stoul(frame) > maxEffectFrame)
    throw Failure("--sfx wants EFFECT.sn7@FRAME, FRAME from 0 to 65534: " + value);
  std::string path = value.substr(0, at);
  // A file given twice is kept once, compared by its path as written: effects a, b, a give the
  // list a, b and the indexes 0, 1, 0.
  auto known = std::find(o.effects.begin(), o.effects.end(), path);
  if (known == o.effects.end()) known = o.effects.insert(o.effects.end(), path);
  o.starts.push_back({static_cast<unsigned>(std::stoul(frame)), static_cast<size_t>(known - o.effects.begin())});
}

// Moves i on to the value, so that the loop in parseOptions doesn't take it for an option or the
// tune.
std::string valueOf(int& i, int argc, char** argv) {
  if (i + 1 >= argc) throw Failure(std::string(argv[i]) + " needs a value (see --help)");
  return argv[++i];
}

// An option given twice keeps its last value, except --sfx, which adds up.
Options parseOptions(int argc, char** argv) {
  Options o;
  std::string seconds;
  bool tune = false, optionsDone = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // After "--" every argument is a tune name, even one that starts with "-". A second tune is a
    // usage error.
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
      // Kept as text until the loop is over, because --wav may come after --seconds.
      seconds = valueOf(i, argc, argv);
    } else if (a.rfind("--sfx=", 0) == 0) {
      addEffect(a.substr(6), o);
    } else if (a == "--sfx") {
      addEffect(valueOf(i, argc, argv), o);
    } else if (a.rfind("--hz", 0) == 0) {
      throw Failure("unknown option: " + a + " (the console smsplay emulates runs at 60 Hz; tunepress --hz=60 makes a stream for it)");
    } else {
      throw Failure("unknown option: " + a + " (see --help)");
    }
  }
  if (!tune) usageError();
  if (!seconds.empty() && o.wav.empty()) throw Failure("--seconds goes with --wav");
  if (!seconds.empty()) o.seconds = parseSeconds(seconds);
  return o;
}

// --help or --version anywhere before "--": answered, with its exit status.
bool answered(int argc, char** argv, int& status) {
  // Called before parseOptions, so that help is given even if the rest of the command line is
  // wrong. The first of the two options found decides the answer.
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    const bool help = !std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help");
    if (help || !std::strcmp(argv[i], "--version")) {
      // Text that could not be printed makes the exit status 1.
      status = common::printChecked(help ? usageText : "smsplay " SMS_VERSION "\n") ? 0 : 1;
      return true;
    }
  }
  return false;
}

// 3600 frames are about 60.08 seconds, as the console runs slightly below 60 frames a second.
double tuneSeconds(const Sn7Stream& stream) {
  return std::min(maxSeconds, static_cast<double>(stream.frames) / framesPerSecond);
}

// The tune opened, then the outputs checked against it and each other,
// before anything is read, built or recorded; both outputs written together
// at the end, or neither.
void play(const Options& o) {
  common::Input tuneFile;
  if (common::Failure f = common::openInput(o.tune, tuneFile))
    throw Failure("cannot read sn7 file (" + std::string(std::strerror(f.error)) + "): " + o.tune);
  // All inputs are opened before the outputs are prepared, since prepare compares the outputs with
  // their ids.
  std::vector<common::Input> effectFiles(o.effects.size());
  for (size_t i = 0; i < o.effects.size(); ++i)
    if (common::Failure f = common::openInput(o.effects[i], effectFiles[i]))
      throw Failure("cannot read sn7 file (" + std::string(std::strerror(f.error)) + "): " + o.effects[i]);
  common::Outputs outputs("smsplay");
  // The image comes before the recording; contents below must be filled in the same order.
  for (const std::string& out : {o.rom, o.wav})
    if (!out.empty()) outputs.add(out);
  std::vector<common::Outputs::Named> inputs = {{o.tune, tuneFile.id()}};
  for (size_t i = 0; i < o.effects.size(); ++i) inputs.push_back({o.effects[i], effectFiles[i].id()});
  if (common::Failure f = outputs.prepare(inputs)) {
    // failureOf would call this input the tune file, so an effect file gets its own message here.
    if (f.step == common::Step::sameAsInput && f.other != o.tune)
      throw Failure("the output is the effect file " + f.other + " itself: " + f.path);
    throw failureOf(f);
  }
  Sn7Stream stream = readSn7(tuneFile);
  tuneFile.close();
  std::vector<std::vector<uint8_t>> effects;
  for (common::Input& e : effectFiles) {
    // Only the bytes are kept, as an effect's length plays no part in the recording's. The order
    // stays that of o.effects, which the indexes in o.starts rely on.
    effects.push_back(readSn7(e).bytes);
    e.close();
  }
  std::string codePath;
  std::vector<uint8_t> code = readPlayerCode(codePath);
  std::vector<uint8_t> image = buildCartridge(code, stream.bytes, effects, o.starts, codePath, o.tune);
  std::vector<std::vector<uint8_t>> contents;
  if (!o.rom.empty()) contents.push_back(image);
  // With --rom alone the work ends here, with no temporary folder and no emulator.
  if (o.wav.empty() && !o.rom.empty()) return writeAll(outputs, contents);
  common::TempFolder work;
  if (common::Failure f = work.make("smsplay"))
    throw Failure("cannot make a temporary folder (" + std::string(std::strerror(f.error)) + ")");
  // The emulator needs the image as a file, while the user's own outputs must wait until the
  // recording has succeeded; hence a second set of outputs for the temporary copy.
  common::Outputs rom("smsplay");
  rom.add(work.file("tune.sms"));
  if (common::Failure f = rom.prepare()) throw failureOf(f);
  writeAll(rom, {image});
  // Reached without --wav only when --rom is missing too, so this is the plain "play it" case.
  if (o.wav.empty()) return openWindow(work.file("tune.sms"), work.path());
  const double seconds = o.seconds > 0 ? o.seconds : tuneSeconds(stream);
  contents.push_back(recordWav(work.file("tune.sms"), seconds, work.path()));
  // By now contents holds the image, if --rom was given, and then the recording.
  writeAll(outputs, contents);
}

}  // namespace

int main(int argc, char** argv) {
  common::ignoreBrokenPipe();
  int status = 0;
  if (answered(argc, argv, status)) return status;
  try {
    // Parsing is inside the try as well, because it reports wrong options by throwing.
    play(parseOptions(argc, argv));
  } catch (const UsageError&) {
    std::fputs(usageText, stderr);
    return 1;
  } catch (const Failure& f) {
    std::fprintf(stderr, "smsplay: %s\n", f.what());
    return 1;
  } catch (const std::bad_alloc&) {
    // A fixed text, so that reporting the lack of memory needs no string to be built.
    std::fputs("smsplay: out of memory\n", stderr);
    return 1;
  }
  return 0;
}
