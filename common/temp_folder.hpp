// A fresh folder under $TMPDIR (or /tmp) for a helper's files, removed
// with what it holds when the object goes away or a signal ends the run.
#pragma once

#include <string>

#include "failure.hpp"

namespace common {

class TempFolder {
 public:
  TempFolder() = default;
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Makes the folder, named PROGRAM.XXXXXX (Step::create on failure).
  Failure make(const std::string& program);
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  int slot_ = -1;
};

}  // namespace common
