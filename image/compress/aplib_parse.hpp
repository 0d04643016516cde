// The aPLib parser: a shortest path over the format's costs in bits. The
// state at a position is whether the last tag was a literal, (to VRAM)
// whether a copy has cleared the caller's carry yet, and R0, which is kept
// apart per offset (see aplib_parse.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace aplib {

// What the target loader reads right.
struct Rules {
  bool vram;          // the to-VRAM tile loader's quirks on top of the RAM loader's rules
  uint32_t longest;   // longest copy: 65535 to RAM, 255 to VRAM
  uint32_t farthest;  // farthest offset: 65535 to RAM; to VRAM 31999, as it adds no 1
                      // to lengths from 32000 back where the RAM loader does
};

inline Rules ramRules() { return {false, 65535, 65535}; }
inline Rules vramRules() { return {true, 255, 31999}; }

enum class Kind : uint8_t {
  Literal,  // 0, a byte
  Byte,     // 111, 4 bits: the byte `offset` (1-15) back, or 0x00 for offset 0
  Rep,      // 10, gamma 2, gamma length: a copy from R0
  Short,    // 110, a byte: 2 or 3 bytes from 1 to 127 back
  Copy,     // 10, gamma, a byte, gamma: a copy from a new offset
};

struct Step {
  Kind kind;
  uint16_t offset;
  uint32_t length;
};

// The number of length that follows a 10 copy from `offset`: the copy's
// length less this.
inline uint32_t lengthAdjust(uint32_t offset, const Rules& rules) {
  return (offset < 128 ? 2 : 0) + (offset >= 1280 ? 1 : 0) + (!rules.vram && offset >= 32000 ? 1 : 0);
}

// The steps after the first byte, for data of 2 bytes or more, handed to
// `each` in order (not gathered in a vector first: that would be 8 more
// bytes of memory a data byte). False, before any step, when the rules allow
// no stream at all (to VRAM: the data holds no copy that the loader reads the
// same whatever the caller's carry).
bool shortestParse(const std::vector<uint8_t>& data, const Rules& rules, const std::function<void(const Step&)>& each);

}  // namespace aplib
