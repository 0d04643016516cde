// Where an output path leads: the end of its chain of symbolic links, and
// whether that chain passes through the process's own open files.
#pragma once

#include <string>

namespace common {

struct LinkEnd {
  std::string path;        // the last name of the chain (may not exist yet)
  bool openFile = false;   // /proc/... or /dev/fd/... on the way
  int error = 0;           // ELOOP for a chain that never ends
};

LinkEnd followLinks(const std::string& path);

std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);

}  // namespace common
