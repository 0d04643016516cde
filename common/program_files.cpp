/*
 * Finds a program's own files by asking the system: /proc gives the running executable's folder,
 * and candidate folders are probed for one regular file.
 */
#include "program_files.hpp"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

std::string programFolder() {
  char self[PATH_MAX];
  // readlink writes no terminating zero, so the string below is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return ".";
  const std::string path(self, std::size_t(length));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

bool isRegularFile(const std::string& path) {
  struct stat facts;
  return stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode);
}

std::string findDataFolder(const std::string& here, const std::string& fromBin, const std::string& fileName) {
  for (const std::string& dir : {here, here + "/" + fromBin}) {
    if (isRegularFile(dir + "/" + fileName)) return dir;
  }
  return "";
}

}  // namespace common
