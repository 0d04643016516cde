/*
 * Looks for the external programs that tests need and words the reason for a skip when some are
 * absent. missing asks path about each name, and an empty string means that all were found.
 */
#include "tools.hpp"

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <vector>

namespace tools {
namespace {

// folder/program when that is an executable file, else empty.
std::string executableIn(const std::string& folder, const std::string& program) {
  // An empty PATH entry stands for the current folder.
  std::string path = (folder.empty() ? "." : folder) + "/" + program;
  return access(path.c_str(), X_OK) == 0 ? path : "";
}

std::string joined(const std::vector<std::string>& words, const char* between) {
  std::string s;
  for (const std::string& w : words) s += (s.empty() ? "" : between) + w;
  return s;
}

}  // namespace

std::string path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    std::string found = executableIn(folder, program);
    if (!found.empty()) return found;
  }
  // Tried last, since Debian installs games here and PATH may not include it.
  return executableIn("/usr/games", program);
}

// Each program here comes in the Debian package of its own name.
std::string missing(std::initializer_list<const char*> programs) {
  std::vector<std::string> absent;
  for (const char* program : programs) {
    if (path(program).empty()) absent.push_back(program);
  }
  if (absent.empty()) return "";
  // With a and b absent: "needs a, b (Debian: apt-get install a b)".
  return "needs " + joined(absent, ", ") + " (Debian: apt-get install " + joined(absent, " ") + ")";
}

std::string missingForScreenshot() { return missing({"mame"}); }

}  // namespace tools
