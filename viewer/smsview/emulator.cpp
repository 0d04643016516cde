/*
 * Runs a cartridge image in an installed emulator and, for a screenshot, brings the picture back
 * through a file. Both entry points find a program, stage the image in a temporary folder, build a
 * Launch and hand it to run, which reports only a failed start; how the run ended is for the
 * caller to judge. The screenshot path then reads the frame the plugin saved, parses it and checks
 * its size. The log lies in the temporary folder, so a fault carries a copy of its last lines.
 */
#include "emulator.hpp"

#include <algorithm>
#include <cstdio>

#include "input_file.hpp"
#include "mame.hpp"
#include "outputs.hpp"
#include "process.hpp"
#include "temp_folder.hpp"

namespace smsview {

namespace {

constexpr double wallSeconds = 30;      // the whole MAME run, start-up included
constexpr long emulatedSeconds = 30;    // MAME's own bound
constexpr int framesForPicture = 600;   // the plugin's: 10 emulated seconds
constexpr std::size_t logLines = 10;
// 4 MB, well above the largest frame expected: 268 x 224 pixels of 4 bytes are 240,128 bytes.
constexpr std::size_t mostFrameBytes = 1 << 22;

// A temporary folder with the image in it.
Fault stage(common::TempFolder& work, const std::vector<uint8_t>& rom, std::string& romPath) {
  if (common::Failure f = work.make("smsview")) return fault(Why::temporary, f);
  romPath = work.file("view.sms");
  common::Outputs staged("smsview");
  staged.add(romPath);
  if (common::Failure f = staged.prepare()) return fault(Why::temporary, f);
  if (common::Failure f = staged.writeWhole({rom})) return fault(Why::temporary, f);
  return {};
}

Fault withLog(Fault f, const std::string& log) {
  f.log = common::lastLines(log, logLines);
  return f;
}

Fault run(const common::Launch& launch, common::Ended& ended) {
  if (common::Failure f = common::runHelper(launch, ended)) {
    return withLog(fault(Why::emulatorStart, f), launch.log);
  }
  return {};
}

Fault failed(const std::string& emulator, int status, const std::string& log) {
  Fault f = fault(Why::emulatorFailed, "", emulator);
  f.number = status;
  return withLog(f, log);
}

common::Launch headless(const Machine& m, const std::string& dataFolder, const std::string& romPath,
                        const common::TempFolder& work, const std::string& mame) {
  common::Launch l;
  l.argv = common::mameCommand({mame, m.system, romPath, work.path()});
  for (const auto& more : {common::mameHeadless(emulatedSeconds),
                           common::mamePlugin(dataFolder + "/mame", "smsshot")}) {
    l.argv.insert(l.argv.end(), more.begin(), more.end());
  }
  l.env = common::mameHeadlessEnvironment(work.path());
  l.env.push_back("SMSSHOT_OUT=" + work.file("screen.raw"));
  l.env.push_back("SMSSHOT_FRAMES=" + std::to_string(framesForPicture));
  l.directory = work.path();
  l.log = work.file("emulator.log");
  l.seconds = wallSeconds;
  // The same file as SMSSHOT_OUT: its appearance ends the run, and screenshot reads the picture
  // from this path, so the two must stay equal.
  l.doneWhen = work.file("screen.raw");
  return l;
}

// "smsshot WIDTH HEIGHT\n" and the pixels, or "error MESSAGE\n".
Fault parseFrame(const std::vector<uint8_t>& bytes, const std::string& log, Frame& frame) {
  // Only the first 200 bytes become text, enough for the header line without copying all the
  // pixels; a longer error message is cut there.
  const std::string text(bytes.begin(), bytes.begin() + long(std::min<std::size_t>(bytes.size(), 200)));
  const std::size_t end = text.find('\n');
  if (text.rfind("error ", 0) == 0) {
    Fault f = fault(Why::pluginFailed);
    f.detail = text.substr(6, end == std::string::npos ? std::string::npos : end - 6);
    return withLog(f, log);
  }
  int width = 0, height = 0;
  const bool parsed = end != std::string::npos &&
                      std::sscanf(text.c_str(), "smsshot %d %d\n", &width, &height) == 2;
  // The signs are tested before the cast to size_t, where a negative would turn huge. The file
  // must fit exactly: "smsshot 160 144" and its newline are 16 bytes, and 4 * 160 * 144 more make
  // 92,176.
  if (!parsed || width <= 0 || height <= 0 || bytes.size() != end + 1 + 4 * std::size_t(width) * height) {
    return withLog(fault(Why::badPicture), log);
  }
  frame.width = width;
  frame.height = height;
  frame.pixels.assign(bytes.begin() + long(end + 1), bytes.end());
  return {};
}

Fault mameMissing() {
  Fault f = fault(Why::toolMissing, "", "mame");
  f.detail = "mame";
  return f;
}

// The machine's left and top offsets hold only in a frame of this size; in another they could
// point at the wrong pixels.
Fault checkSize(const Machine& m, const Frame& frame, const std::string& log) {
  if (frame.width == m.frameWidth && frame.height == m.frameHeight) return {};
  Fault f = fault(Why::screenSize, "", std::to_string(m.frameWidth) + " x " + std::to_string(m.frameHeight));
  f.detail = std::to_string(frame.width) + " x " + std::to_string(frame.height);
  return withLog(f, log);
}

}  // namespace

Fault screenshot(const Machine& m, const std::string& dataFolder, const std::vector<uint8_t>& rom,
                 Frame& frame) {
  const std::string mame = common::findProgram("mame");
  if (mame.empty()) return mameMissing();
  common::TempFolder work;
  std::string romPath;
  if (Fault f = stage(work, rom, romPath)) return f;
  const common::Launch launch = headless(m, dataFolder, romPath, work, mame);
  common::Ended ended;
  if (Fault f = run(launch, ended)) return f;
  if (ended.timedOut) {
    Fault f = fault(Why::emulatorTimedOut);
    f.number = long(wallSeconds);
    return withLog(f, launch.log);
  }
  // The plugin's file, once there, is the run's result, whatever MAME did
  // after it (it is stopped then, mid-way through its own ending).
  std::vector<uint8_t> bytes;
  const bool saved = !common::readFile(launch.doneWhen, mostFrameBytes, bytes);
  if (!saved && ended.status != 0) return failed("MAME", ended.status, launch.log);
  if (!saved) return withLog(fault(Why::noPicture), launch.log);
  if (Fault f = parseFrame(bytes, launch.log, frame)) return f;
  return checkSize(m, frame, launch.log);
}

Fault openWindow(const Machine& m, const std::vector<uint8_t>& rom) {
  const std::string mame = common::findProgram("mame");
  // mednafen is looked up only when MAME is not there, so an empty `mame` picks the branch below
  // and the name in the fault.
  const std::string mednafen = mame.empty() ? common::findProgram("mednafen") : "";
  if (mame.empty() && mednafen.empty()) return mameMissing();
  common::TempFolder work;
  std::string romPath;
  if (Fault f = stage(work, rom, romPath)) return f;
  common::Launch launch;
  if (!mame.empty()) {
    launch.argv = common::mameCommand({mame, m.system, romPath, work.path()});
    launch.argv.push_back("-window");
  } else {
    // The image is named view.sms for a Game Gear too, so the module is given outright rather than
    // left to the extension.
    launch.argv = {mednafen, "-force_module", m.mednafenModule, romPath};
  }
  launch.log = work.file("emulator.log");
  common::Ended ended;
  if (Fault f = run(launch, ended)) return f;
  // Here a non-zero status is a failure, unlike in screenshot, where a saved picture outweighs it.
  if (ended.status != 0) return failed(mame.empty() ? "mednafen" : "MAME", ended.status, launch.log);
  return {};
}

}  // namespace smsview
