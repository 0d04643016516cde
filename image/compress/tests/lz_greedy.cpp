#include "lz_greedy.hpp"

#include <cstddef>

namespace testfmt {

namespace {

using Bytes = std::vector<uint8_t>;

// Flag bits 8 to a byte, top first; a bit byte goes where its first bit is
// written (the loaders fetch it there).
struct Bits {
  Bytes out;
  size_t at = 0;
  int left = 0;
  void byte(uint8_t b) { out.push_back(b); }
  void bit(unsigned b) {
    if (left == 0) at = out.size(), out.push_back(0), left = 8;
    --left;
    if (b) out[at] = uint8_t(out[at] | 1u << left);
  }
  void bits(unsigned v, int n) {
    for (int k = n - 1; k >= 0; --k) bit((v >> k) & 1);
  }
};

struct Match {
  size_t length = 0, offset = 0;
};

// The longest copy at i from up to `farthest` back, at most `longest` bytes.
Match longestAt(const Bytes& d, size_t i, size_t farthest, size_t longest) {
  Match best;
  const size_t most = d.size() - i < longest ? d.size() - i : longest;
  for (size_t o = 1; o <= i && o <= farthest && best.length < most; ++o) {
    if (best.length > 0 && d[i + best.length] != d[i + best.length - o]) continue;  // cannot copy more
    size_t l = 0;
    while (l < most && d[i + l] == d[i + l - o]) ++l;
    if (l > best.length) best = {l, o};
  }
  return best;
}

void eliasGamma(Bits& w, size_t v) {  // ZX7: k zeros, a 1, the k low bits
  int k = 0;
  while ((v >> (k + 1)) != 0) ++k;
  w.bits(0, k);
  w.bit(1);
  w.bits(unsigned(v), k);
}

void aplibGamma(Bits& w, size_t v) {  // bits below the top, each then 1 if more follow
  int k = 0;
  while ((v >> (k + 1)) != 0) ++k;
  for (--k; k >= 0; --k) {
    w.bit((v >> k) & 1);
    w.bit(k > 0);
  }
}

}  // namespace

Bytes greedyZx7(const Bytes& data) {
  if (data.empty()) return {};
  Bits w;
  w.byte(data[0]);
  for (size_t i = 1; i < data.size();) {
    const Match m = longestAt(data, i, 2176, 65536);
    if (m.length < 2) {
      w.bit(0);
      w.byte(data[i++]);
      continue;
    }
    w.bit(1);
    eliasGamma(w, m.length - 1);
    if (m.offset <= 128) {
      w.byte(uint8_t(m.offset - 1));
    } else {
      w.byte(uint8_t(0x80 | ((m.offset - 129) & 0x7F)));
      w.bits(unsigned((m.offset - 129) >> 7), 4);
    }
    i += m.length;
  }
  w.bit(1);
  w.bits(0, 16);
  w.bit(1);
  return w.out;
}

GreedyAplib greedyAplib(const Bytes& data, bool vram) {
  if (data.empty()) return {};
  Bits w;
  w.byte(data[0]);
  bool afterLiteral = true, copied = false;  // copied: a copy has cleared the VRAM loader's carry
  size_t r0 = 0;                             // 0: no 10 or 110 copy has set it
  for (size_t i = 1; i < data.size();) {
    Match m = longestAt(data, i, vram ? 31999 : 65535, vram ? 255 : 65535);
    const size_t adjust = (m.offset < 128 ? 2 : 0) + (m.offset >= 1280 ? 1 : 0) + (!vram && m.offset >= 32000 ? 1 : 0);
    if (m.length >= 2 && m.offset == r0 && afterLiteral) {
      w.bits(2, 2);
      aplibGamma(w, 2);
      aplibGamma(w, m.length);
    } else if (m.length >= 2 && m.offset <= 127 && m.length <= 3 && (!vram || copied)) {
      w.bits(6, 3);
      w.byte(uint8_t(m.offset << 1 | (m.length - 2)));
      r0 = m.offset;
    } else if (m.length >= adjust + 2) {
      w.bits(2, 2);
      aplibGamma(w, (m.offset >> 8) + (afterLiteral ? 3 : 2));
      w.byte(uint8_t(m.offset & 0xFF));
      aplibGamma(w, m.length - adjust);
      r0 = m.offset;
    } else {
      size_t near = 0;
      for (size_t o = 1; o <= 15 && o <= i && !near; ++o)
        if (data[i - o] == data[i]) near = o;
      if (data[i] == 0 || (near && (!vram || copied))) {
        w.bits(7, 3);
        w.bits(unsigned(data[i] == 0 ? 0 : near), 4);
        copied = copied || data[i] != 0;
      } else {
        w.bit(0);
        w.byte(data[i]);
      }
      afterLiteral = true;
      ++i;
      continue;
    }
    afterLiteral = false;
    copied = true;
    i += m.length;
  }
  if (vram && !copied) return {greedyAplib(data, false).stream, true};
  w.bits(6, 3);
  w.byte(0x00);
  return {w.out, false};
}

}  // namespace testfmt
