/*
 * Runs MAME and mednafen as helper programs and turns a MAME run into a WAV file of the length
 * asked for. recordWav first lets runMameRecording play the image; that run leaves two files in
 * the work folder, tap.log from the plugin and sound.wav from MAME. The log tells where in the
 * recording the tune starts, and the recording is then cut from there. openWindow records nothing
 * and only waits for the emulator to end. Both go through runOrFail, so a helper that goes wrong
 * ends in a Failure.
 */
#include "emulator.hpp"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "failure.hpp"
#include "files.hpp"
#include "mame.hpp"
#include "process.hpp"
#include "wav.hpp"

namespace {

// Only asked of MAME; recordWav cuts by the rate parseWav finds in the recording.
constexpr unsigned sampleRate = 44100;

// A recording may run to ten minutes of 44.1 kHz stereo.
constexpr size_t recordingLimit = size_t(256) << 20;

std::string needProgram(const std::string& name, const std::string& package) {
  std::string path = common::findProgram(name);
  if (path.empty()) throw Failure(name + " not found (Debian: apt-get install " + package + ")");
  return path;
}

// startSeconds means something only once started is set; an empty error means that none was
// logged.
struct TapLog {
  bool started = false, ended = false;
  double startSeconds = 0;
  std::string error;
};

// Goes by the first word of each line and passes over words it doesn't know. A log that can't be
// opened gives a TapLog with nothing set, which recordWav reports as MAME stopping early.
TapLog readTapLog(const std::string& path) {
  TapLog log;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "start") {
      // The frame number is read only to get past it to the seconds: "start 12 0.2" gives
      // startSeconds 0.2.
      long frame = 0;
      words >> frame >> log.startSeconds;
      log.started = true;
    } else if (word == "end") {
      log.ended = true;
    } else if (word == "error") {
      log.error = line.substr(6);
    }
  }
  return log;
}

// Empty when the log has no line, so that callers can append it to a message as it is.
std::string logTail(const std::string& path) {
  const std::vector<std::string> last = common::lastLines(path, 1);
  return last.empty() ? "" : " (" + last.front() + ")";
}

// Runs the helper to its end; throws Failure when it could not start, ran
// past its time or failed, with the last line it logged.
void runOrFail(const common::Launch& launch, const std::string& name) {
  common::Ended ended;
  if (common::Failure f = common::runHelper(launch, ended)) {
    throw Failure("cannot start " + f.path + " (" + std::strerror(f.error) + ")");
  }
  const std::string tail = launch.log.empty() ? "" : logTail(launch.log);
  // Tested before the status, so that a run stopped for its time is reported as that and not by an
  // exit status.
  if (ended.timedOut) throw Failure(name + " ran past its time and was stopped" + tail);
  if (ended.status != 0)
    throw Failure(name + " failed (exit status " + std::to_string(ended.status) + ")" + tail);
}

void runMameRecording(const std::string& romPath, double seconds, const std::string& work) {
  std::string mame = needProgram("mame", "mame");
  // For 10 seconds: 599.2 frames, rounded up to 600 and 2 more, so 602 for the plugin; MAME
  // emulates 10 + 3 = 13 seconds and the helper may take 13 + 60 = 73.
  long frames = static_cast<long>(std::ceil(seconds * framesPerSecond)) + 2;
  long emulated = static_cast<long>(std::ceil(seconds)) + 3;  // start-up and margin
  common::Launch launch;
  launch.argv = common::mameCommand({mame, "sg1000m3", romPath, work});
  for (const std::vector<std::string>& options :
       {common::mameHeadless(emulated),
        {"-wavwrite", work + "/sound.wav", "-samplerate", std::to_string(sampleRate)},
        common::mamePlugin(dataFolder() + "/mame", "sn7tap")}) {
    launch.argv.insert(launch.argv.end(), options.begin(), options.end());
  }
  // The plugin gets its settings through the environment; the log named here must be the one
  // recordWav reads afterwards.
  launch.env = {"SN7TAP_LOG=" + work + "/tap.log", "SN7TAP_FRAMES=" + std::to_string(frames)};
  for (const std::string& name : common::mameHeadlessEnvironment(work)) launch.env.push_back(name);
  launch.directory = work;
  launch.log = work + "/mame.log";
  launch.seconds = double(emulated + 60);
  runOrFail(launch, "MAME");
}

}  // namespace

std::vector<uint8_t> recordWav(const std::string& romPath, double seconds,
                               const std::string& work) {
  runMameRecording(romPath, seconds, work);
  TapLog log = readTapLog(work + "/tap.log");
  if (!log.error.empty()) throw Failure("the MAME plugin failed: " + log.error);
  // Without the start the cut has no place to begin, and without the end the recording may be
  // shorter than the tune.
  if (!log.started || !log.ended) throw Failure("MAME stopped before the tune was recorded");
  std::string recording = work + "/sound.wav";
  std::vector<uint8_t> bytes = readBytes(recording, "MAME's recording", recordingLimit);
  WavLayout wav = parseWav(bytes, recording);
  // From seconds to samples per channel: a start at 0.5 seconds is sample 22050 at 44100 Hz.
  size_t first = static_cast<size_t>(std::llround(log.startSeconds * wav.rate));
  size_t count = static_cast<size_t>(std::llround(seconds * wav.rate));
  return cutWav(bytes, wav, first, count);
}

// mednafen is taken when both are there. No log is set, so a failure message here has no last line
// to quote.
void openWindow(const std::string& romPath, const std::string& work) {
  std::string mednafen = common::findProgram("mednafen");
  common::Launch launch;
  if (!mednafen.empty()) {
    launch.argv = {mednafen, "-force_module", "sms", romPath};
  } else {
    std::string mame = common::findProgram("mame");
    if (mame.empty()) throw Failure("no emulator found (Debian: apt-get install mednafen, or mame)");
    launch.argv = common::mameCommand({mame, "sg1000m3", romPath, work});
    launch.argv.push_back("-window");
  }
  runOrFail(launch, launch.argv[0]);
}
