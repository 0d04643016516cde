// aPLib streams written from the parse: tags and numbers as bits, bytes in
// between (see lz_bit_writer.hpp for where the bit bytes go).
#include "aplib.hpp"

#include <stdexcept>

#include "aplib_parse.hpp"
#include "lz_bit_writer.hpp"

namespace {

// A number of at least 2: each bit below its top bit, then 1 if another follows.
void gamma(lz::BitWriter& w, uint32_t v) {
  for (int k = 30 - __builtin_clz(v); k >= 0; --k) {
    w.bit((v >> k) & 1);
    w.bit(k > 0);
  }
}

// The stream of the shortest parse, or nothing (possible false) when the
// rules allow none.
std::vector<uint8_t> write(const std::vector<uint8_t>& data, const aplib::Rules& rules, bool& possible) {
  using aplib::Kind;
  lz::BitWriter w;
  w.byte(data[0]);
  size_t at = 1;
  bool afterLiteral = true;
  w.reserve(data.size() + data.size() / 8 + 16);  // at most 9 bits a byte, as literals: no copying as it grows
  possible = aplib::shortestParse(data, rules, [&](const aplib::Step& s) {
    switch (s.kind) {
      case Kind::Literal:
        w.bit(0);
        w.byte(data[at]);
        break;
      case Kind::Byte:
        w.bits(7, 3);
        w.bits(s.offset, 4);
        break;
      case Kind::Rep:
        w.bits(2, 2);
        gamma(w, 2);
        gamma(w, s.length);
        break;
      case Kind::Short:
        w.bits(6, 3);
        w.byte(uint8_t(s.offset << 1 | (s.length - 2)));
        break;
      case Kind::Copy:
        w.bits(2, 2);
        gamma(w, (s.offset >> 8) + (afterLiteral ? 3 : 2));
        w.byte(uint8_t(s.offset & 0xFF));
        gamma(w, s.length - aplib::lengthAdjust(s.offset, rules));
        break;
    }
    afterLiteral = s.kind == Kind::Literal || s.kind == Kind::Byte;
    at += s.length;
  });
  if (!possible) return {};
  if (at != data.size()) throw std::logic_error("aPLib: the parse does not cover the data");
  w.bits(6, 3);
  w.byte(0x00);
  return w.take();
}

void checkSize(const std::vector<uint8_t>& data) {
  if (data.size() >= (size_t{1} << 28)) throw std::length_error("aPLib: 2^28 bytes or more");
}

std::vector<uint8_t> withRules(const std::vector<uint8_t>& data, const aplib::Rules& rules, bool& possible) {
  if (data.size() >= 2) return write(data, rules, possible);
  possible = !rules.vram;  // one byte: no copy for the to-VRAM loader's first
  return possible ? std::vector<uint8_t>{data[0], 0xc0, 0x00} : std::vector<uint8_t>{};
}

}  // namespace

std::vector<uint8_t> aplibCompress(const std::vector<uint8_t>& data) {
  checkSize(data);
  if (data.empty()) return {};
  bool possible = false;
  return withRules(data, aplib::ramRules(), possible);
}

AplibTiles aplibCompressTiles(const std::vector<uint8_t>& data) {
  checkSize(data);
  if (data.empty()) return {};
  bool possible = false;
  std::vector<uint8_t> stream = withRules(data, aplib::vramRules(), possible);
  if (possible) return {std::move(stream), false};
  return {aplibCompress(data), true};
}
