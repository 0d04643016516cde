#include "shortest.hpp"

#include <algorithm>
#include <cstring>

#include "psg_decoder.hpp"
#include "stm_decoder.hpp"

namespace testfmt {

using namespace smsdecode;

namespace {

// Decodes `stream` as plane p's data under `code`; true when it gives the plane
// and uses every byte.
bool decodesTo(const std::vector<uint8_t>& stream, unsigned code, uint8_t planes[4][8], int p) {
  uint8_t work[4][8];
  std::memcpy(work, planes, sizeof work);
  std::memset(work[p], 0x5A, 8);
  PlaneReader in{stream, 0};
  try {
    in.plane(code, p, work);
  } catch (const LoadError&) {
    return false;
  }
  return in.at == stream.size() && std::memcmp(work[p], planes[p], 8) == 0;
}

// The mask that decides which rows follow M and B: B after a partial copy's
// M, else M itself (a common value's).
uint8_t maskOf(uint8_t m, uint8_t b) {
  const uint8_t kind = m & 0xFC;
  const bool copy = (m & 3) != 3 && (kind == 0x20 || kind == 0x40);
  return copy ? b : m;
}

size_t zeroBits(uint8_t mask) {
  size_t n = 0;
  for (int r = 0; r < 8; ++r) n += !(mask & (0x80 >> r));
  return n;
}

// M, B, then the rows the mask leaves to the stream: the only bytes that can
// follow M and B in a stream that decodes right.
void candidate(uint8_t m, uint8_t b, const uint8_t plane[8], std::vector<uint8_t>& s) {
  s.assign({m, b});
  const uint8_t mask = maskOf(m, b);
  for (int r = 0; r < 8; ++r)
    if (!(mask & (0x80 >> r))) s.push_back(plane[r]);
}

// Whether some stream of M, B and the rows left, `size` bytes in all,
// decodes to the plane.
bool anyOfSize(size_t size, uint8_t planes[4][8], int p, std::vector<uint8_t>& s) {
  for (int m = 0; m < 256; ++m)
    for (int b = 0; b < 256; ++b) {
      if (2 + zeroBits(maskOf(uint8_t(m), uint8_t(b))) != size) continue;
      candidate(uint8_t(m), uint8_t(b), planes[p], s);
      if (decodesTo(s, 2, planes, p)) return true;
    }
  return false;
}

}  // namespace

// Sizes tried from the smallest up, so the first that decodes is the answer.
size_t shortestPlane(uint8_t planes[4][8], int p) {
  if (decodesTo({}, 0, planes, p) || decodesTo({}, 1, planes, p)) return 0;
  std::vector<uint8_t> s;
  for (int m = 0; m < 256; ++m)
    if (decodesTo({uint8_t(m)}, 2, planes, p)) return 1;
  for (size_t size = 2; size < 8; ++size)
    if (anyOfSize(size, planes, p, s)) return size;
  return 8;  // raw always decodes
}

size_t shortestPsg(const std::vector<uint8_t>& tiles) {
  if (tiles.empty()) return 0;
  size_t total = 2;
  for (size_t t = 0; t < tiles.size() / 32; ++t) {
    uint8_t planes[4][8];
    for (int r = 0; r < 8; ++r)
      for (int p = 0; p < 4; ++p) planes[p][r] = tiles[32 * t + 4 * r + p];
    total += 1;
    for (int p = 0; p < 4; ++p) total += shortestPlane(planes, p);
  }
  return total;
}

namespace {

constexpr unsigned kStates = 32 * 33;

unsigned stateIndex(const StmState& s) { return s.hh * 33u + (s.pending ? s.saved + 1u : 0u); }

StmState stateAt(unsigned index) {
  StmState s;
  s.hh = uint8_t(index / 33);
  s.pending = index % 33 != 0;
  s.saved = s.pending ? uint8_t(index % 33 - 1) : 0;
  return s;
}

struct Search {
  const std::vector<uint16_t>& e;
  std::vector<size_t> dist;
  std::vector<std::vector<size_t>> buckets;

  explicit Search(const std::vector<uint16_t>& entries)
      : e(entries), dist((entries.size() + 1) * kStates, SIZE_MAX) {}

  void reach(size_t pos, const StmState& s, size_t cost) {
    if (s.hh >= 32) return;  // only a carry past 0x1FFF gets here: no entry has it
    const size_t node = pos * kStates + stateIndex(s);
    if (cost >= dist[node]) return;
    dist[node] = cost;
    if (buckets.size() <= cost) buckets.resize(cost + 1);
    buckets[cost].push_back(node);
  }

  // Every run of `kind` from pos whose words match the entries.
  void runs(size_t pos, const StmState& s, size_t cost, StmRun kind) {
    const unsigned lo = kind == StmRun::Literal ? 1 : 2, hi = kind == StmRun::Literal ? 63 : 65;
    lows.clear();
    for (size_t k = pos; k < e.size() && k < pos + hi; ++k) lows.push_back(uint8_t(e[k] & 0xFF));
    for (unsigned n = lo; n <= lows.size(); ++n) {
      StmState after = s;
      words.clear();
      applyRun(after, kind, n, lows.data(), words);
      // A longer run only adds words, so the first mismatch ends the search.
      if (!std::equal(words.begin(), words.end(), e.begin() + pos)) break;
      reach(pos + n, after, cost + (kind == StmRun::Literal ? 1 + n : 2));
    }
  }
  std::vector<uint8_t> lows;  // scratch, kept between calls
  std::vector<uint16_t> words;

  void expand(size_t node, size_t cost) {
    const size_t pos = node / kStates;
    const StmState s = stateAt(unsigned(node % kStates));
    for (unsigned byte = 0x02; byte < 0x100; byte += 4) {
      StmState after = s;
      applySetter(after, uint8_t(byte));
      reach(pos, after, cost + 1);
    }
    for (StmRun kind : {StmRun::Copy, StmRun::Successive, StmRun::Literal}) runs(pos, s, cost, kind);
  }

  size_t run() {
    reach(0, StmState{}, 0);
    for (size_t cost = 0; cost < buckets.size(); ++cost)
      for (size_t k = 0; k < buckets[cost].size(); ++k) {
        const size_t node = buckets[cost][k];
        if (dist[node] != cost) continue;
        if (node / kStates == e.size()) return cost;  // the end byte comes next
        expand(node, cost);
      }
    return SIZE_MAX;
  }
};

}  // namespace

size_t shortestStm(const std::vector<uint16_t>& entries) {
  Search search(entries);
  return 1 + search.run() + 1;  // width byte, commands, end byte
}

}  // namespace testfmt
