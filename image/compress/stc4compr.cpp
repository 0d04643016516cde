// STC4: after every group the loader's buffer holds the 4 bytes just written,
// whatever wrote them, so the cost of a group depends only on it and the
// group before: a shortest path over the groups, with the steps one group
// (an STC0-style control byte, or a diff from the buffer, plain or
// inverted) and a repeat of the previous group 1 to 31 times for one byte.
#include "stc4compr.hpp"

#include <limits>
#include <stdexcept>

#include "stc0compr.hpp"

namespace {

constexpr unsigned kLongestRepeat = 31;

// The cheapest encoding of group i alone (the buffer holds group i - 1 when
// there is one): STC0's, or a diff when it is shorter.
StcGroup oneGroup(const uint8_t* data, size_t i) {
  const uint8_t* group = data + 4 * i;
  StcGroup best = stc0Group(group);
  if (i == 0) return best;  // the buffer holds an earlier load's bytes
  const uint8_t* buffer = group - 4;
  for (uint8_t invert : {uint8_t(0x00), uint8_t(0xFF)}) {
    StcGroup d;
    d.bytes[0] = invert ? 0x30 : 0x20;
    d.size = 1;
    for (int k = 0; k < 4; ++k)
      if (group[k] != uint8_t(buffer[k] ^ invert)) {
        d.bytes[0] |= uint8_t(0x08 >> k);
        d.bytes[d.size++] = group[k];
      }
    if (d.size < best.size) best = d;
  }
  return best;
}

bool sameGroup(const uint8_t* data, size_t a, size_t b) {
  for (int k = 0; k < 4; ++k)
    if (data[4 * a + k] != data[4 * b + k]) return false;
  return true;
}

struct Step {
  size_t cost = std::numeric_limits<size_t>::max();
  unsigned repeats = 0;  // 0: one group on its own
};

// best[i]: the cheapest way to write groups 0..i-1, with its last step;
// alone[i]: group i's own cheapest encoding.
std::vector<Step> shortestPath(const uint8_t* data, size_t groups, const std::vector<StcGroup>& alone) {
  std::vector<Step> best(groups + 1);
  best[0].cost = 0;
  for (size_t i = 0; i < groups; ++i) {
    // At equal cost the later step wins: a repeat over a diff that does the
    // same, and a run's longest repeats first, its rest last.
    const size_t here = best[i].cost;
    const size_t single = here + alone[i].size;
    if (single <= best[i + 1].cost) best[i + 1] = {single, 0};
    for (unsigned n = 1; i > 0 && n <= kLongestRepeat && i + n <= groups && sameGroup(data, i + n - 1, i - 1); ++n)
      if (here + 1 <= best[i + n].cost) best[i + n] = {here + 1, n};
  }
  return best;
}

}  // namespace

std::vector<uint8_t> stc4Compress(const std::vector<uint8_t>& data) {
  if (data.size() % 4 != 0) throw std::invalid_argument("data is not a whole number of 4-byte groups");
  const size_t groups = data.size() / 4;
  std::vector<StcGroup> alone(groups);
  for (size_t i = 0; i < groups; ++i) alone[i] = oneGroup(data.data(), i);
  const std::vector<Step> best = shortestPath(data.data(), groups, alone);
  // Back from the end: the steps' bytes, last step first, then turned round.
  std::vector<uint8_t> out(best[groups].cost + 1);
  size_t end = out.size() - 1;
  out[end] = 0x00;
  for (size_t i = groups; i > 0;) {
    const Step& s = best[i];
    if (s.repeats != 0) {
      out[--end] = uint8_t(s.repeats);
      i -= s.repeats;
      continue;
    }
    const StcGroup& g = alone[i - 1];
    end -= g.size;
    for (unsigned k = 0; k < g.size; ++k) out[end + k] = g.bytes[k];
    --i;
  }
  return out;
}
