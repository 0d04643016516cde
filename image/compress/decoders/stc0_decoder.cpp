#include "stc0_decoder.hpp"

namespace smsdecode {

size_t decodeStc0Group(const std::vector<uint8_t>& stream, size_t at, std::vector<uint8_t>& out) {
  const uint8_t control = stream.at(at);
  uint8_t last = control;  // the last byte the loader read from the stream
  size_t next = at + 1;
  for (int k = 0; k < 4; ++k) {
    switch ((control >> (6 - 2 * k)) & 3) {
      case 2: out.push_back(0x00); break;
      case 3: out.push_back(0xFF); break;
      case 1:
        if (next >= stream.size()) throw LoadError(stream.size(), "cut short inside a group's raw bytes");
        last = stream[next++];
        out.push_back(last);
        break;
      case 0: out.push_back(last); break;  // k = 0 is the end byte, never a group
    }
  }
  return next;
}

std::vector<uint8_t> decodeStc0(const std::vector<uint8_t>& stream) {
  std::vector<uint8_t> out;
  size_t at = 0;
  while (true) {
    if (at >= stream.size()) throw LoadError(stream.size(), "cut short: no end byte");
    if ((stream[at] >> 6) == 0) break;  // first code 00: the end
    at = decodeStc0Group(stream, at, out);
  }
  if (at + 1 != stream.size()) throw LoadError(at + 1, "bytes after the end byte");
  return out;
}

}  // namespace smsdecode
