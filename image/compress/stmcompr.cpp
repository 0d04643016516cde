// Name tables to the STM format. First version: literal runs of up to 63
// entries under a permanent high-byte setter; correct, not yet the shortest.
#include "stmcompr.hpp"

#include <stdexcept>

std::vector<uint8_t> stmCompress(const std::vector<uint16_t>& entries, size_t width) {
  if (width < 1 || width > 256) throw std::invalid_argument("width not 1 to 256");
  if (entries.size() % width != 0) throw std::invalid_argument("entries not whole rows");
  std::vector<uint8_t> out{static_cast<uint8_t>(width & 0xFF)};
  unsigned hh = 0;
  for (size_t i = 0; i < entries.size();) {
    if (entries[i] > 0x1FFF) throw std::invalid_argument("entry with bits 13-15 set");
    const unsigned high = entries[i] >> 8;
    if (high != hh) out.push_back(static_cast<uint8_t>(high << 3 | 0x02));
    hh = high;
    size_t n = 1;
    while (n < 63 && i + n < entries.size() && (entries[i + n] >> 8) == high) ++n;
    out.push_back(static_cast<uint8_t>(n << 2));
    for (size_t k = 0; k < n; ++k) out.push_back(static_cast<uint8_t>(entries[i + k] & 0xFF));
    i += n;
  }
  out.push_back(0x00);
  return out;
}
