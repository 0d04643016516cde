/*
 * Makes a folder with mkdtemp and enters it in the cleanup registry; the destructor removes the
 * tree, then the entry.
 */
#include "temp_folder.hpp"

#include <cerrno>
#include <cstdlib>

#include "cleanup.hpp"

namespace common {

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  SignalsHeld held;
  removeTree(path_.c_str());
  forgetFolder(slot_);
}

Failure TempFolder::make(const std::string& program) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + program + ".XXXXXX";
  // Held until registerFolder returns, so no ending signal falls between making and noting.
  SignalsHeld held;
  if (mkdtemp(&pattern[0]) == nullptr) return failure(Step::create, pattern, errno);
  path_ = pattern;
  slot_ = registerFolder(path_);
  return {};
}

}  // namespace common
