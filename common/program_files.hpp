// Where a program finds its own built files (the console code, the MAME
// plugin): beside the program in the build tree, or in its share folder
// when installed.
#pragma once

#include <string>

namespace common {

// The folder of the running program ("." when /proc cannot say).
std::string programFolder();

// Whether `path` names a regular file (links followed).
bool isRegularFile(const std::string& path);

// The first of `here` and `here`/`fromBin` that holds the regular file
// `fileName`; "" when neither does.
std::string findDataFolder(const std::string& here, const std::string& fromBin, const std::string& fileName);

}  // namespace common
