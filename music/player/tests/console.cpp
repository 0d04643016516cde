/*
 * Runs a cartridge on MAME as a child process and turns the plugin's text log into writes and
 * notes that a test can compare. playOnConsole has smsplay build the image, then hands it to
 * playImageOnConsole, which starts MAME through env and reads the log back. A failed build or run
 * is told in the log's `problem`, so a test has to look at that before it judges the writes.
 */
#include "console.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "mame.hpp"
#include "tools.hpp"

namespace {

ConsoleLog readLog(const std::string& path) {
  ConsoleLog log;
  std::ifstream in(path);
  std::string line;
  bool ended = false;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "end") ended = true;
    // A later error line replaces an earlier problem, while the other checks fill in only an empty
    // one.
    if (first == "error") log.problem = line;
    if (first == "start" || first == "end" || first == "error") continue;
    if (first == "note") {
      long long frame = -1;
      unsigned value = 0;
      words >> frame >> value;
      // Notes from before the first frame are dropped, whereas such a write is a problem. A note's
      // value is read as decimal; a write's port and value are hexadecimal.
      if (frame >= 0) log.notes.push_back({static_cast<uint64_t>(frame), value});
      continue;
    }
    long long frame = std::stoll(first);
    unsigned port = 0, value = 0;
    words >> std::hex >> port >> value;
    if (frame < 0 && log.problem.empty()) log.problem = "a write before the player's first frame: " + line;
    if (frame >= 0) log.writes.push_back({static_cast<uint64_t>(frame), port, value});
  }
  // A log that cannot be opened ends up here too, since the loop then reads no line.
  if (log.problem.empty() && !ended) log.problem = "the plugin's log has no end line";
  return log;
}

// MAME run as smsplay runs it, headless, with its state in the test's
// folder and the tap plugin logging there, bounded by timeout(1) too.
std::vector<std::string> mameCommand(const std::string& rom, uint64_t frames, const runner::TempDir& dir,
                                     unsigned noteAddress) {
  const std::string home = dir.file("mame");
  // For 322 frames, 322 / 59.92 rounds up to 6, and 5 more make 11 seconds; timeout then steps in
  // after 71.
  const long seconds = static_cast<long>(std::ceil(frames / 59.92)) + 5;
  // env takes the leading NAME=value words as environment and the first other word as the program,
  // so these must stay ahead of "timeout".
  std::vector<std::string> line = {"SN7TAP_LOG=" + dir.file("tap.log"), "SN7TAP_FRAMES=" + std::to_string(frames),
                                   "SN7TAP_NOTE=" + (noteAddress ? std::to_string(noteAddress) : std::string())};
  const auto add = [&line](const std::vector<std::string>& words) { line.insert(line.end(), words.begin(), words.end()); };
  add(common::mameHeadlessEnvironment(home));
  add({"timeout", "-k", "5", std::to_string(seconds + 60)});
  add(common::mameCommand({tools::path("mame"), "sg1000m3", rom, home}));
  add(common::mameHeadless(seconds));
  add(common::mamePlugin(std::string(SMSPLAY_DATA_DIR) + "/mame", "sn7tap"));
  return line;
}

}  // namespace

std::string playerCodeMissing() {
  if (access(SMSPLAY_CODE, R_OK) != 0) return "needs sdcc to build the player (Debian: apt-get install sdcc)";
  return "";
}

std::string consoleMissing() {
  std::string code = playerCodeMissing();
  if (!code.empty()) return code;
  return tools::missing({"mame"});
}

ConsoleLog playOnConsole(const std::string& sn7Path, uint64_t frames, const runner::TempDir& dir,
                         const std::string& playerCode) {
  std::string rom = dir.file("tune.sms");
  std::vector<std::string> build;
  // Must come before the program's name, or env would pass it to smsplay as an argument.
  if (!playerCode.empty()) build.push_back("SMSPLAY_PLAYER=" + playerCode);
  for (const std::string& a : {std::string(SMSPLAY_BIN), std::string("--rom"), rom, sn7Path}) build.push_back(a);
  runner::Result made = runner::run("/usr/bin/env", build);
  // With no image to play, MAME is not started and the builder's error text becomes the problem.
  if (made.status != 0) return {{}, {}, "smsplay failed: " + made.err};
  return playImageOnConsole(rom, frames, dir);
}

ConsoleLog playImageOnConsole(const std::string& rom, uint64_t frames, const runner::TempDir& dir,
                              unsigned noteAddress) {
  std::vector<std::string> command = mameCommand(rom, frames, dir, noteAddress);
  runner::Result r = runner::run("/usr/bin/env", command);
  ConsoleLog log = readLog(dir.file("tap.log"));
  // A problem found in the log is kept in preference to the exit status.
  if (r.status != 0 && log.problem.empty())
    log.problem = "MAME exit status " + std::to_string(r.status) + ": " + r.err.substr(0, 400);
  return log;
}

std::vector<PsgWrite> before(const std::vector<PsgWrite>& writes, uint64_t horizon) {
  std::vector<PsgWrite> out;
  // Frame `horizon` itself is left out, and the order of the writes is kept.
  for (const PsgWrite& w : writes)
    if (w.frame < horizon) out.push_back(w);
  return out;
}

std::string firstDifference(const std::vector<PsgWrite>& expected, const std::vector<PsgWrite>& logged) {
  size_t i = 0;
  while (i < expected.size() && i < logged.size() && expected[i] == logged[i]) ++i;
  // A list that is only the beginning of the other still differs: 5 writes expected and 7 logged
  // part at #5.
  if (i == expected.size() && i == logged.size()) return "";
  // Starts up to three equal writes before the difference: at 7 for i = 10, at 0 for i = 2.
  size_t from = i < 3 ? 0 : i - 3;
  std::ostringstream text;
  text << "writes part at #" << i << " of " << expected.size() << " expected, " << logged.size()
       << " logged\nexpected:\n" << describe(expected, from, 8) << "logged:\n" << describe(logged, from, 8);
  return text.str();
}
