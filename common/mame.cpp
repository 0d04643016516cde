/*
 * Builds argument and environment lists for MAME and reads back the end of a log. Only
 * mameCommand's list starts with the program, so the option lists belong after it.
 */
#include "mame.hpp"

#include <deque>
#include <fstream>

namespace common {

const char mamePlugins[] = "/usr/share/games/mame/plugins";

std::vector<std::string> mameCommand(const MameRun& run) {
  const std::string& work = run.work;
  return {run.mame, run.system, "-cart", run.cartridge, "-noreadconfig", "-skip_gameinfo",
          "-homepath", work, "-cfg_directory", work + "/cfg", "-nvram_directory", work + "/nvram",
          "-snapshot_directory", work + "/snap", "-state_directory", work + "/sta",
          "-diff_directory", work + "/diff", "-input_directory", work + "/inp"};
}

std::vector<std::string> mameHeadless(long emulatedSeconds) {
  return {"-video", "none", "-sound", "none", "-nothrottle",
          "-seconds_to_run", std::to_string(emulatedSeconds)};
}

std::vector<std::string> mamePlugin(const std::string& folder, const std::string& name) {
  // The semicolon separates search folders within a single argument.
  return {"-pluginspath", folder + ";" + mamePlugins, "-plugin", name};
}

std::vector<std::string> mameHeadlessEnvironment(const std::string& work) {
  // Entries are NAME=value strings, kept apart from the arguments.
  return {"HOME=" + work, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy"};
}

// Holds at most count + 1 lines at a time, however long the log. A file that cannot be opened
// gives an empty list.
std::vector<std::string> lastLines(const std::string& path, std::size_t count) {
  std::ifstream in(path);
  std::deque<std::string> kept;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    kept.push_back(line);
    if (kept.size() > count) kept.pop_front();
  }
  return {kept.begin(), kept.end()};
}

}  // namespace common
