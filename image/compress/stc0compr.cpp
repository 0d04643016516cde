// STC0: no state passes from one group to the next, so the fewest bytes are
// each group's cheapest control byte. Without the 00 code that repeats the
// control byte itself, the cheapest is plain: 10 for 0x00, 11 for 0xFF, 00
// for the group's latest raw byte again, else a raw byte. Cheaper than that
// is only a control byte that writes itself as a later byte of its group
// (00 before any raw byte), so it is one of those bytes: at most three more
// control bytes to try instead of all 192.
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

// The plain control byte: no 00 code before the first raw byte.
uint8_t plainControl(const uint8_t* four) {
  uint8_t control = 0;
  bool raw = false;
  uint8_t last = 0;
  for (int k = 0; k < 4; ++k) {
    const uint8_t b = four[k];
    unsigned code = 1;
    if (b == 0x00) code = 2;
    else if (b == 0xFF) code = 3;
    else if (raw && b == last) code = 0;
    else raw = true, last = b;
    control |= uint8_t(code << (6 - 2 * k));
  }
  return control;
}

}  // namespace

StcGroup stc0Group(const uint8_t* four) {
  StcGroup best = tryControl(four, plainControl(four));
  for (int k = 1; k < 4; ++k) {
    if (four[k] < 0x40) continue;  // first code 00 would end the stream
    const StcGroup g = tryControl(four, four[k]);
    if (g.size != 0 && (g.size < best.size || (g.size == best.size && g.bytes[0] < best.bytes[0]))) best = g;
  }
  return best;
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
