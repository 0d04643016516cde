// STC0: no state passes from one group to the next, so the fewest bytes are
// each group's cheapest control byte. Every control byte from 0x40 up is
// tried, so that the 00 code repeating the control byte itself (when only
// 00/FF bytes came before it in the group) is found where it saves a byte.
#include "stc0compr.hpp"

#include <stdexcept>

namespace {

// The encoding of `four` under `control`, or size 0 when it writes other bytes.
StcGroup tryControl(const uint8_t* four, uint8_t control) {
  StcGroup g;
  g.bytes[g.size++] = control;
  uint8_t last = control;  // what code 00 writes
  for (int k = 0; k < 4; ++k) {
    const uint8_t b = four[k];
    switch ((control >> (6 - 2 * k)) & 3) {
      case 2: if (b != 0x00) return {}; break;
      case 3: if (b != 0xFF) return {}; break;
      case 1: g.bytes[g.size++] = last = b; break;
      case 0: if (b != last) return {}; break;
    }
  }
  return g;
}

}  // namespace

StcGroup stc0Group(const uint8_t* four) {
  StcGroup best;
  best.size = 6;
  for (unsigned control = 0x40; control <= 0xFF; ++control) {
    const StcGroup g = tryControl(four, uint8_t(control));
    if (g.size != 0 && g.size < best.size) best = g;
  }
  return best;  // 0x55 and four raw bytes always fit
}

std::vector<uint8_t> stc0Compress(const std::vector<uint8_t>& data) {
  if (data.size() % 4 != 0) throw std::invalid_argument("data is not a whole number of 4-byte groups");
  std::vector<uint8_t> out;
  out.reserve(data.size() / 2 + 1);
  for (size_t at = 0; at < data.size(); at += 4) {
    const StcGroup g = stc0Group(&data[at]);
    out.insert(out.end(), g.bytes, g.bytes + g.size);
  }
  out.push_back(0x00);
  return out;
}
