#include "data_folder.hpp"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "input_file.hpp"
#include "rom.hpp"

namespace smsview {

const char codeName[] = "smsview-rom.bin";

namespace {

constexpr std::size_t mostCodeBytes = 0x8000;

std::string programFolder() {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return ".";
  const std::string path(self, std::size_t(length));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

bool isFile(const std::string& path) {
  struct stat facts;
  return stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode);
}

}  // namespace

Fault findDataFolder(std::string& folder) {
  const std::string here = programFolder();
  for (const std::string& dir : {here, here + "/" SMSVIEW_DATA_FROM_BIN}) {
    if (isFile(dir + "/" + codeName)) {
      folder = dir;
      return {};
    }
  }
  return fault(Why::codeMissing, here);
}

Fault readCode(const std::string& folder, std::vector<uint8_t>& code) {
  const std::string path = folder + "/" + codeName;
  if (common::readFile(path, mostCodeBytes, code)) return fault(Why::codeDamaged, path);
  return checkCode(code, path);
}

Fault checkPlugin(const std::string& folder) {
  const std::string path = folder + "/mame/smsshot/init.lua";
  return isFile(path) ? Fault{} : fault(Why::pluginMissing, path);
}

}  // namespace smsview
