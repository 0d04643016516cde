// A stream or file that the console's loader would not load right, with the
// offset of the byte where that shows (the decoders of STC0, STC4, 1bpp and
// 2bpp throw it).
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace smsdecode {

struct LoadError : std::runtime_error {
  size_t at;  // offset in the stream or file: the byte that fails, or its size when cut short
  LoadError(size_t offset, const std::string& reason)
      : std::runtime_error("at byte " + std::to_string(offset) + ": " + reason), at(offset) {}
};

}  // namespace smsdecode
