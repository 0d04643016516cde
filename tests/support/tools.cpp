#include "tools.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace tools {
namespace {

// folder/program when that is an executable file, else empty.
std::string executableIn(const std::string& folder, const std::string& program) {
  std::string path = (folder.empty() ? "." : folder) + "/" + program;
  return access(path.c_str(), X_OK) == 0 ? path : "";
}


// The Debian package that holds `program`.
std::string packageOf(const std::string& program) {
  return program == "ffprobe" ? "ffmpeg" : program;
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
  return executableIn("/usr/games", program);
}

std::string missing(std::initializer_list<const char*> programs) {
  std::vector<std::string> absent, packages;
  for (const char* program : programs) {
    if (!path(program).empty()) continue;
    absent.push_back(program);
    std::string package = packageOf(program);
    if (std::find(packages.begin(), packages.end(), package) == packages.end()) {
      packages.push_back(package);
    }
  }
  if (absent.empty()) return "";
  return "needs " + joined(absent, ", ") + " (Debian: apt-get install " + joined(packages, " ") + ")";
}

std::string missingForScreenshot() {
  return missing({"pasmo", "mednafen", "ffmpeg", "ffprobe"});
}

}  // namespace tools
