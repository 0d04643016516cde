// Bytes as hex text, so that a failed comparison shows where streams part.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace testfmt {

inline std::string hex(const std::vector<uint8_t>& bytes) {
  std::string s;
  char two[4];
  for (uint8_t b : bytes) std::snprintf(two, sizeof two, "%02x ", b), s += two;
  return s;
}

}  // namespace testfmt
