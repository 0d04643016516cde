/*
 * Prints and flushes at once, so a failed write shows here.
 */
#include "console.hpp"

#include <cstdio>

namespace common {

bool printChecked(const char* text) {
  const bool written = std::fputs(text, stdout) >= 0;
  return std::fflush(stdout) == 0 && written && !std::ferror(stdout);
}

}  // namespace common
