// Band height list: the heights given after the two paths, top band first.
// Only the heights needed to cover the image are scanned; once they run out
// the last one repeats, so the last entry stands for itself and every band
// after it.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "tilecut.hpp"

namespace {

// Decimal integer as "%d" reads it: leading white space, an optional sign,
// digits, anything after them ignored. A number that does not fit 32 bits
// is refused like text that is no number at all.
bool scanHeight(const char* text, int32_t& height) {
  errno = 0;
  char* end = nullptr;
  const long long wide = std::strtoll(text, &end, 10);
  if (end == text || errno == ERANGE || wide < INT32_MIN || wide > INT32_MAX) {
    return false;
  }
  int value = 0;
  if (std::sscanf(text, "%d", &value) != 1) return false;
  height = value;
  return true;
}

int32_t heightFail(const char* message) {
  std::fputs(message, stderr);
  return 1;
}

}  // namespace

int32_t makeBandHeights(char** args, int count, int32_t rows,
                        std::vector<int32_t>& heights) {
  int32_t height = 8;
  int64_t covered = 0;
  int band = 0;
  heights.clear();
  while (covered < rows) {
    if (band < count && !scanHeight(args[band], height)) {
      return heightFail("A height argument is not integer.\n");
    }
    if (height < 0) return heightFail("A height argument is minus.\n");
    if (height == 0) return heightFail("A height argument is zero.\n");
    heights.push_back(height);
    ++band;
    covered += height;
    // No arguments left: the last height repeats down to the bottom.
    if (band >= count) break;
  }
  return 0;
}
