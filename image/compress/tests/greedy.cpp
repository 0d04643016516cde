/*
 * Packs 32-byte tiles and 16-bit words in one pass, settling each choice on the spot without
 * comparing whole streams. greedyPsg splits a tile into four planes of eight rows and has
 * greedyPlane code them in order, because a plane may refer to earlier planes of its own tile.
 * greedyStm goes from run to run: nextRun measures one, and the high byte in force is carried over
 * to the next.
 */
#include "greedy.hpp"

namespace testfmt {
namespace {

// Counts the rows where a equals b, or b inverted when flip is 0xFF, and marks them in mask with
// row 0 in the top bit: rows 0 and 2 give 2 and 0xA0.
int rowsEqual(const uint8_t a[8], const uint8_t b[8], uint8_t flip, uint8_t* mask) {
  int n = 0;
  *mask = 0;
  for (int r = 0; r < 8; ++r)
    if (a[r] == (b[r] ^ flip)) {
      ++n;
      *mask |= 0x80 >> r;
    }
  return n;
}

void restOf(const uint8_t plane[8], uint8_t mask, std::vector<uint8_t>& out) {
  for (int r = 0; r < 8; ++r)
    if (!(mask & (0x80 >> r))) out.push_back(plane[r]);
}

// Appends plane p's data to out and returns its 2-bit code.
unsigned greedyPlane(uint8_t planes[4][8], int p, std::vector<uint8_t>& out) {
  const uint8_t* plane = planes[p];
  int zeros = 0, ones = 0;
  for (int r = 0; r < 8; ++r) zeros += plane[r] == 0x00, ones += plane[r] == 0xFF;
  if (zeros == 8) return 0;
  if (ones == 8) return 1;
  int freq = 0;
  uint8_t value = 0, valueMask = 0;
  for (int v = 0; v < 256; ++v) {
    const uint8_t same[8] = {uint8_t(v), uint8_t(v), uint8_t(v), uint8_t(v),
                             uint8_t(v), uint8_t(v), uint8_t(v), uint8_t(v)};
    uint8_t mask;
    const int n = rowsEqual(plane, same, 0, &mask);
    // Only a higher count replaces the value, so the lowest wins a tie.
    if (n > freq) freq = n, value = uint8_t(v), valueMask = mask;
  }
  int match = 0, source = 0;
  uint8_t flip = 0, matchMask = 0;
  // Only planes before p can be a source, as a reader has those already; plane 0 has none and
  // keeps match at 0.
  for (int j = 0; j < p; ++j)
    for (uint8_t f : {uint8_t(0x00), uint8_t(0xFF)}) {
      uint8_t mask;
      const int n = rowsEqual(plane, planes[j], f, &mask);
      if (n > match) match = n, source = j, flip = f, matchMask = mask;
    }
  // Either partial form spends two bytes before the remaining rows, so two equal rows save
  // nothing: 2 + 6 is the 8 of a raw plane.
  if (freq <= 2 && match <= 2) {
    out.insert(out.end(), plane, plane + 8);
    return 3;
  }
  if (match == 8) {
    out.push_back(uint8_t((flip ? 0x10 : 0x00) + source));
  } else if (match > freq) {
    out.push_back(uint8_t((flip ? 0x40 : 0x20) + source));
    out.push_back(matchMask);
    restOf(plane, matchMask, out);
  } else {
    // Here freq is at least 3, so the mask has three or more bits set. The first bytes of the copy
    // forms have at most two, as source is 0 to 2, so the two kinds can't be confused.
    out.push_back(valueMask);
    out.push_back(value);
    restOf(plane, valueMask, out);
  }
  return 2;
}

}  // namespace

std::vector<uint8_t> greedyPsg(const std::vector<uint8_t>& tiles) {
  std::vector<uint8_t> out;
  const size_t count = tiles.size() / 32;
  if (count == 0) return out;
  out = {uint8_t(count & 0xFF), uint8_t(count >> 8)};
  for (size_t t = 0; t < count; ++t) {
    uint8_t planes[4][8];
    for (int r = 0; r < 8; ++r)
      for (int p = 0; p < 4; ++p) planes[p][r] = tiles[32 * t + 4 * r + p];
    const size_t e = out.size();
    out.push_back(0);
    // Plane 0 takes the top two bits: codes 0, 1, 3, 2 give 0x1E. greedyPlane may reallocate out,
    // so the header is reached by index, and C++17 evaluates the right side first.
    for (int p = 0; p < 4; ++p) out[e] |= uint8_t(greedyPlane(planes, p, out) << (6 - 2 * p));
  }
  return out;
}

namespace {

unsigned high(uint16_t w) { return w >> 8; }

struct GreedyRun {
  int kind;  // 1 copy, 3 successive, 0 literal
  size_t length;
};

GreedyRun nextRun(const std::vector<uint16_t>& e, size_t i) {
  const size_t n = e.size();
  if (i + 1 < n && e[i + 1] == e[i]) {
    size_t len = 2;
    while (len < 65 && i + len < n && e[i + len] == e[i]) ++len;
    return {1, len};
  }
  // The sum is an int, so nothing follows 0xFFFF. 0x00FF to 0x0100 does count, which is why
  // greedyStm takes the high byte in force from the run's last word.
  if (i + 1 < n && e[i + 1] == e[i] + 1) {
    size_t len = 2;
    while (len < 65 && i + len < n && e[i + len] == e[i] + len) ++len;
    return {3, len};
  }
  // A literal run has at least one word, so the caller moves on and its length byte is never the
  // 0x00 that ends the stream.
  size_t len = 1;
  while (len < 63 && i + len < n && high(e[i + len]) == high(e[i])) {
    const size_t k = i + len;
    if (k + 1 < n && (e[k + 1] == e[k] || e[k + 1] == e[k] + 1)) break;
    ++len;
  }
  return {0, len};
}

}  // namespace

std::vector<uint8_t> greedyStm(const std::vector<uint16_t>& e, size_t width) {
  std::vector<uint8_t> out{uint8_t(width & 0xFF)};
  unsigned hh = 0;
  for (size_t i = 0; i < e.size();) {
    const GreedyRun run = nextRun(e, i);
    const size_t end = i + run.length;
    unsigned after = high(e[end - 1]);
    if (high(e[i]) != hh) {
      const bool oneRun = end < e.size() && high(e[end]) == hh;
      out.push_back(uint8_t(high(e[i]) << 3 | (oneRun ? 0x04 : 0x00) | 0x02));
      if (oneRun) after = hh;
    }
    hh = after;
    if (run.kind == 0) {
      out.push_back(uint8_t(run.length << 2));
      for (size_t k = i; k < end; ++k) out.push_back(uint8_t(e[k] & 0xFF));
    } else {
      // Runs start at 2, so length - 2 fits the upper six bits up to 65: five successive words
      // give 3 << 2 | 3, 0x0F.
      out.push_back(uint8_t((run.length - 2) << 2 | run.kind));
      out.push_back(uint8_t(e[i] & 0xFF));
    }
    i = end;
  }
  out.push_back(0x00);
  return out;
}

}  // namespace testfmt
