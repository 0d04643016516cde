// A stream or file that the console's loader would not load right, with the
// offset of the byte where that shows: what every decoder here throws.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace smsdecode {

struct LoadError : std::runtime_error {
  size_t at;           // offset in the stream or file: the byte that fails, or its size when cut short
  std::string reason;  // what is wrong there; what() is "at byte N: reason"
  LoadError(size_t offset, const std::string& why)
      : std::runtime_error("at byte " + std::to_string(offset) + ": " + why), at(offset), reason(why) {}
};

}  // namespace smsdecode
