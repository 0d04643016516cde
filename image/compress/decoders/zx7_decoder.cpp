#include "zx7_decoder.hpp"

namespace smsdecode {

namespace {

constexpr unsigned kEndZeros = 16;  // a length code of 16 zero bits is the end

// The zero bits of a length code, up to the 1 bit after them.
unsigned zeroBits(LzReader& in) {
  unsigned zeros = 0;
  while (!in.bit()) {
    if (++zeros > kEndZeros) throw LoadError(in.bitByte(), "a length code of more than 16 zero bits");
  }
  return zeros;
}

// 1 to 2176 back: a byte E, then for E >= 0x80 four more bits.
size_t offsetOf(LzReader& in) {
  const uint8_t e = in.byte();
  if (e < 0x80) return size_t{e} + 1;
  unsigned high = 0;
  for (int k = 0; k < 4; ++k) high = high << 1 | in.bit();
  return 129 + size_t{high} * 128 + (e & 0x7F);
}

void copy(std::vector<uint8_t>& out, size_t offset, size_t length, size_t at, size_t maxOutput) {
  if (offset > out.size()) throw LoadError(at, "a copy from before the first byte");
  if (length > maxOutput - out.size()) throw LoadError(at, "more output than the decoder's limit");
  for (size_t k = 0; k < length; ++k) out.push_back(out[out.size() - offset]);
}

}  // namespace

std::vector<uint8_t> decodeZx7(const std::vector<uint8_t>& stream, size_t maxOutput) {
  if (stream.empty()) throw LoadError(0, "an empty stream (every ZX7 stream holds a first byte)");
  LzReader in(stream);
  std::vector<uint8_t> out;
  out.push_back(in.byte());
  for (;;) {
    if (!in.bit()) {
      if (out.size() >= maxOutput) throw LoadError(in.consumed(), "more output than the decoder's limit");
      out.push_back(in.byte());
      continue;
    }
    const unsigned zeros = zeroBits(in);
    if (zeros == kEndZeros) break;
    size_t lengthLess1 = 1;
    for (unsigned k = 0; k < zeros; ++k) lengthLess1 = lengthLess1 << 1 | in.bit();
    const size_t offset = offsetOf(in);
    copy(out, offset, lengthLess1 + 1, in.lastByte(), maxOutput);
  }
  if (in.consumed() != stream.size())
    throw LoadError(in.consumed(), "bytes after the end marker");
  return out;
}

}  // namespace smsdecode
