/*
 * Finds the smallest stream sizes by working forward through the data and keeping the fewest bits
 * that reach each position. Each step leads to a later position, so a position's costs are final
 * when its turn comes. shortestZx7 needs one number per position, while shortestAplib keeps one
 * per state, because there earlier tags change later costs. The end marker is added last and the
 * bits rounded up to bytes.
 */
#include "lz_shortest.hpp"

#include <map>

namespace testfmt {

namespace {

using Bytes = std::vector<uint8_t>;

// Needs an offset from 1 to i. The match may run past i into bytes it produces itself, so a row of
// equal bytes matches at offset 1 up to the end.
size_t agree(const Bytes& d, size_t i, size_t offset) {
  size_t l = 0;
  while (i + l < d.size() && d[i + l] == d[i + l - offset]) ++l;
  return l;
}

size_t log2Floor(size_t v) {
  size_t k = 0;
  while (v >> (k + 1)) ++k;
  return k;
}

// Bytes of a stream of `bits` flag and byte bits after the first byte.
size_t bytesOf(size_t bits) { return 1 + (bits + 7) / 8; }

}  // namespace

size_t shortestZx7(const Bytes& d) {
  const size_t n = d.size(), none = ~size_t{0};
  std::vector<size_t> best(n + 1, none);
  // The first byte is stored without a flag and bytesOf counts it, so the search starts at 1 with
  // no bits.
  best[1] = 0;
  for (size_t i = 1; i < n; ++i) {
    if (best[i + 1] > best[i] + 9) best[i + 1] = best[i] + 9;
    for (size_t o = 1; o <= i && o <= 2176; ++o) {
      const size_t most = agree(d, i, o);
      for (size_t l = 2; l <= most && l <= 65536; ++l) {
        // Flag, gamma code of l - 1, offset byte and 4 more bits for far offsets: length 5 from
        // 200 back costs 1 + 5 + 8 + 4 = 18.
        const size_t bits = best[i] + 1 + 2 * log2Floor(l - 1) + 1 + 8 + (o > 128 ? 4 : 0);
        if (bits < best[i + l]) best[i + l] = bits;
      }
    }
  }
  // The end marker is 18 bits: a 1, sixteen 0s and a 1.
  return bytesOf(best[n] + 18);
}

size_t shortestAplib(const Bytes& d) {
  const size_t n = d.size();
  auto gamma = [](size_t v) { return 2 * log2Floor(v); };
  // Per position: state (R0 << 1 | last tag a literal or 111) -> fewest bits.
  std::vector<std::map<size_t, size_t>> at(n + 1);
  auto reach = [&](size_t j, size_t state, size_t bits) {
    auto it = at[j].find(state);
    if (it == at[j].end() || bits < it->second) at[j][state] = bits;
  };
  at[1][1] = 0;
  for (size_t i = 1; i < n; ++i) {
    size_t bestAfter[2] = {~size_t{0}, ~size_t{0}};
    for (const auto& [state, bits] : at[i]) {
      const size_t r0 = state >> 1, afterLiteral = state & 1;
      if (bits < bestAfter[afterLiteral]) bestAfter[afterLiteral] = bits;
      bool byte111 = d[i] == 0;
      for (size_t o = 1; o <= 15 && o <= i; ++o) byte111 = byte111 || d[i - o] == d[i];
      reach(i + 1, r0 << 1 | 1, bits + (byte111 ? 7 : 9));
      if (afterLiteral && r0)
        for (size_t l = 2, most = agree(d, i, r0); l <= most; ++l) reach(i + l, r0 << 1, bits + 4 + gamma(l));
    }
    // A 110 copy costs the same after either kind of tag and replaces R0, so only the cheapest way
    // here matters.
    const size_t cheapest = bestAfter[0] < bestAfter[1] ? bestAfter[0] : bestAfter[1];
    for (size_t o = 1; o <= i && o <= 65535; ++o) {
      const size_t most = agree(d, i, o);
      if (o <= 127)
        for (size_t l = 2; l <= 3 && l <= most; ++l) reach(i + l, o << 1, cheapest + 11);
      const size_t adjust = (o < 128 ? 2 : 0) + (o >= 1280 ? 1 : 0) + (o >= 32000 ? 1 : 0);
      for (size_t f = 0; f < 2; ++f) {
        if (bestAfter[f] == ~size_t{0}) continue;
        // After a literal the high part of the offset is coded 1 higher, which can cost more bits.
        // Offset 300 and length 6 then take 2 + 4 + 8 + 4 = 18.
        const size_t start = bestAfter[f] + 2 + gamma((o >> 8) + 2 + f) + 8;
        for (size_t l = adjust + 2; l <= most && l <= 65535; ++l) reach(i + l, o << 1, start + gamma(l - adjust));
      }
    }
  }
  size_t best = ~size_t{0};
  for (const auto& [state, bits] : at[n]) best = bits < best ? bits : best;
  // The end takes 11 bits: the tag 110 and a zero byte.
  return bytesOf(best + 11);
}

}  // namespace testfmt
