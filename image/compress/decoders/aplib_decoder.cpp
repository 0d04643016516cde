#include "aplib_decoder.hpp"

namespace smsdecode {

namespace {

constexpr size_t kLongestVramCopy = 255;

struct Loader {
  LzReader in;
  AplibLoader model;
  size_t maxOutput;
  std::vector<uint8_t> out;
  bool afterLiteral = true;  // the last tag was a literal or a 111 tag
  bool r0Known = false;      // a 10 or 110 copy has set R0 in this load
  size_t r0 = 0;
  bool carry = false;        // the VRAM loader's scratch carry before its first copy

  // A number of at least 2: each bit after the top 1 bit, then whether
  // another follows.
  size_t gamma() {
    size_t v = 1;
    do {
      v = v << 1 | in.bit();
      if (v > 0xFFFF) throw LoadError(in.bitByte(), "a number past 16 bits");
    } while (in.bit());
    return v;
  }

  void copy(size_t offset, size_t length, size_t at) {
    if (offset == 0) throw LoadError(at, "a copy from offset 0");
    if (offset > out.size()) throw LoadError(at, "a copy from before the first byte");
    if (length > 0xFFFF) throw LoadError(at, "a length past 16 bits");
    if (model != AplibLoader::Ram && length > kLongestVramCopy)
      throw LoadError(at, "a copy of " + std::to_string(length) +
                            " bytes (the to-VRAM loader loses its place in the bit stream on 256 or more)");
    if (length > maxOutput - out.size()) throw LoadError(at, "more output than the decoder's limit");
    for (size_t k = 0; k < length; ++k) out.push_back(out[out.size() - offset]);
  }

  void literal() {
    if (out.size() >= maxOutput) throw LoadError(in.consumed(), "more output than the decoder's limit");
    out.push_back(in.byte());
    afterLiteral = true;
  }

  // Tag 10: the R0 form right after a literal or 111 tag, else a new offset.
  void copy10() {
    carry = false;
    const size_t g = gamma();
    const size_t at = in.bitByte();
    if (afterLiteral && g == 2) {
      if (!r0Known) throw LoadError(at, "the R0 form before any copy has set R0");
      const size_t length = gamma();
      copy(r0, length, in.bitByte());
    } else {
      const size_t high = (afterLiteral ? g - 3 : g - 2) & 0xFF;
      const size_t offset = high * 256 + in.byte();
      const size_t offsetAt = in.lastByte();
      size_t length = gamma();
      if (offset < 128) length += 2;
      if (offset >= 1280) length += 1;
      if (offset >= 32000 && model == AplibLoader::Ram) length += 1;
      copy(offset, length, offsetAt);
      r0 = offset;
      r0Known = true;
    }
    afterLiteral = false;
  }

  // Tag 110: the end, or a short copy. Returns whether the stream ended.
  bool copy110() {
    const uint8_t b = in.byte();
    const size_t offset = size_t(b >> 1) + (carry ? 128 : 0);
    if (b >> 1 == 0 && !carry) return true;
    if (b >> 1 == 0)
      throw LoadError(in.lastByte(),
                    "the end code before any copy does not end the stream on the to-VRAM "
                    "loader with the alternate carry set");
    copy(offset, 2 + (b & 1), in.lastByte());
    r0 = offset;
    r0Known = true;
    carry = false;
    afterLiteral = false;
    return false;
  }

  // Tag 111: a 0x00 byte, or one byte from 1 to 15 back.
  void copy111() {
    unsigned o = 0;
    for (int k = 0; k < 4; ++k) o = o << 1 | in.bit();
    if (o == 0) {
      if (out.size() >= maxOutput) throw LoadError(in.bitByte(), "more output than the decoder's limit");
      out.push_back(0x00);
    } else {
      copy(o + (carry ? 1 : 0), 1, in.bitByte());
      carry = false;
    }
    afterLiteral = true;
  }

  void run() {
    out.push_back(in.byte());
    for (;;) {
      if (!in.bit()) {
        literal();
      } else if (!in.bit()) {
        copy10();
      } else if (!in.bit()) {
        if (copy110()) break;
      } else {
        copy111();
      }
    }
  }
};

}  // namespace

std::vector<uint8_t> decodeAplib(const std::vector<uint8_t>& stream, AplibLoader loader,
                                 size_t maxOutput) {
  if (stream.empty()) throw LoadError(0, "an empty stream (every aPLib stream holds a first byte)");
  Loader l{LzReader(stream), loader, maxOutput, {}};
  l.carry = loader == AplibLoader::VramCarrySet;
  l.run();
  if (l.in.consumed() != stream.size()) throw LoadError(l.in.consumed(), "bytes after the end");
  return std::move(l.out);
}

}  // namespace smsdecode
