/*
 * Answers by plain search. Colours are rounded one channel at a time; for the palettes, choiceFor
 * reduces the cells to the sets that no other holds and passes them to assignable, which
 * backtracks over both palettes' growing unions.
 */
#include "colour_oracle.hpp"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <tuple>

namespace colouroracle {

namespace {

// With step 85, v = 42 lies 42 from level 0 and 43 from level 1, so it gives 0; v = 43 gives 1.
unsigned levelNearest(uint8_t v, unsigned step) {
  unsigned best = 0;
  for (unsigned level = 1; level * step <= 255; ++level) {
    if (std::abs(int(level * step) - int(v)) <= std::abs(int(best * step) - int(v))) best = level;
  }
  return best;
}

// A set already inside a or b is placed without branching, since it uses up no room. The outcome
// depends only on position and both unions, so a refuted triple need not be searched again.
bool assignable(const std::vector<uint64_t>& sets, size_t at, uint64_t a, uint64_t b, unsigned size,
                std::set<std::tuple<size_t, uint64_t, uint64_t>>& refuted) {
  if (at == sets.size()) return true;
  if (refuted.count({at, a, b}) != 0) return false;
  const uint64_t s = sets[at];
  const bool found =
      ((s & ~a) == 0 || (s & ~b) == 0)
          ? assignable(sets, at + 1, a, b, size, refuted)
          : (bits(a | s) <= size && assignable(sets, at + 1, a | s, b, size, refuted)) ||
                (bits(b | s) <= size && assignable(sets, at + 1, a, b | s, size, refuted));
  if (!found) refuted.insert({at, a, b});
  return found;
}

}  // namespace

unsigned nearestColour(uint8_t r, uint8_t g, uint8_t b, bool gameGear) {
  const unsigned step = gameGear ? 17 : 85, shift = gameGear ? 4 : 2;
  return levelNearest(r, step) | levelNearest(g, step) << shift | levelNearest(b, step) << (2 * shift);
}

unsigned bits(uint64_t m) { return unsigned(__builtin_popcountll(m)); }

int choiceFor(const std::vector<uint64_t>& cells, size_t count, uint64_t free, unsigned size) {
  std::vector<uint64_t> distinct;
  for (size_t n = 0; n < count; ++n) {
    const uint64_t s = cells[n] | free;
    // A cell too big for one palette settles the answer, whatever the number of sets.
    if (bits(s) > size) return 0;
    if (std::find(distinct.begin(), distinct.end(), s) == distinct.end()) distinct.push_back(s);
  }
  std::vector<uint64_t> most;
  for (const uint64_t s : distinct) {
    // Wherever the larger set goes, a set inside it fits too.
    if (std::none_of(distinct.begin(), distinct.end(),
                     [&](uint64_t t) { return t != s && (s & ~t) == 0; })) {
      most.push_back(s);
    }
  }
  if (most.size() > 16) return -1;
  std::sort(most.begin(), most.end(), [](uint64_t x, uint64_t y) { return bits(x) > bits(y); });
  std::set<std::tuple<size_t, uint64_t, uint64_t>> refuted;
  return assignable(most, 0, free, free, size, refuted) ? 1 : 0;
}

}  // namespace colouroracle
