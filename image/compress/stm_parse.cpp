// Shortest path over the entries. Between two runs the decoder's only state is
// the current high byte HH (a one-run setter's pending restore is used up by
// the very next run), so a node is (entries written, HH): 32 values of HH.
//
// Every HH is reachable from the cheapest one with one permanent setter, so at
// each position the costs are best (for the HH values in `cheapest`) or
// best + 1 (all others); a position is the pair (best, cheapest) plus, for
// each cheapest HH, the last step of a path reaching it. A run that needs
// high byte R from position i either finds R cheapest (no setter), or pays
// one byte for a permanent setter (ending in the run's last high byte) or a
// one-run setter (ending in the HH it came from). Other setter sequences
// (t = 0 then t = 1, repeated setters) cost as much as one of these followed
// by a permanent setter, which the best + 1 rule already counts.
//
// Each position looks back over at most 63 literal, 64 copy and 64 successive
// runs, so the work is linear in the entries, and memory a few words per
// entry.
#include "stm_parse.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace stm {
namespace {

constexpr size_t kMaxRun = 65;      // copy and successive runs: 2 to 65
constexpr size_t kMaxLiteral = 63;  // literal runs: 1 to 63
constexpr unsigned kHighValues = 32;
constexpr uint32_t kUnreached = std::numeric_limits<uint32_t>::max();

unsigned highOf(uint16_t entry) { return entry >> 8; }

// Last step into (position, HH), packed: run 2 bits, setter 2, length 7.
uint16_t pack(Run run, Setter setter, size_t length) {
  return static_cast<uint16_t>(static_cast<unsigned>(run) | static_cast<unsigned>(setter) << 2 |
                               length << 4);
}
Run packedRun(uint16_t p) { return static_cast<Run>(p & 3); }
Setter packedSetter(uint16_t p) { return static_cast<Setter>(p >> 2 & 3); }
size_t packedLength(uint16_t p) { return p >> 4; }

unsigned lowestBit(uint32_t mask) { return static_cast<unsigned>(__builtin_ctz(mask)); }

struct Position {
  uint32_t best = 0;
  uint32_t cheapest = 0;  // bit h: HH = h reaches here at `best`
  uint32_t steps = 0;     // index of this position's first packed step
};

// The candidates for one position, gathered before it is settled. Only the
// HH values offered (`offered`) are looked at again.
class Candidates {
 public:
  void offer(unsigned high, uint32_t cost, uint16_t step) {
    const uint32_t bit = 1u << high;
    if (!(offered_ & bit) || cost < cost_[high]) {
      offered_ |= bit;
      cost_[high] = cost;
      step_[high] = step;
      bound_ = std::min(bound_, cost);
    }
  }

  // The run of `length` entries from position `from`, of kind `run`, `bytes`
  // long. False, offering nothing, when even its cheapest way costs more than
  // a candidate already offered: the position's best can only be lower, so
  // nothing it offers would be kept.
  bool offerRun(const Position& from, unsigned start, unsigned last, size_t length, Run run,
                uint32_t bytes) {
    if (from.best + bytes > bound_) return false;
    if (from.cheapest >> start & 1)
      offer(last, from.best + bytes, pack(run, Setter::None, length));
    else
      offer(last, from.best + 1 + bytes, pack(run, Setter::Permanent, length));
    for (uint32_t rest = from.cheapest & ~(1u << start); rest; rest &= rest - 1)
      offer(lowestBit(rest), from.best + 1 + bytes, pack(run, Setter::OneRun, length));
    return true;
  }

  // Settles the position: its best cost, cheapest HH values and their steps.
  Position settle(std::vector<uint16_t>& steps) const {
    Position p;
    p.best = kUnreached;
    for (uint32_t rest = offered_; rest; rest &= rest - 1)
      p.best = std::min(p.best, cost_[lowestBit(rest)]);
    p.steps = static_cast<uint32_t>(steps.size());
    for (uint32_t rest = offered_; rest; rest &= rest - 1) {
      const unsigned h = lowestBit(rest);
      if (cost_[h] == p.best) {
        p.cheapest |= 1u << h;
        steps.push_back(step_[h]);
      }
    }
    return p;
  }

 private:
  uint32_t offered_ = 0;
  uint32_t bound_ = kUnreached;  // the cheapest cost offered so far
  std::array<uint32_t, kHighValues> cost_;
  std::array<uint16_t, kHighValues> step_;
};

// Lengths of the runs of each kind that could end at the current position.
struct Reach {
  size_t equal = 0, successive = 0, sameHigh = 0;

  void advance(const std::vector<uint16_t>& entries, size_t last) {
    const bool next = last > 0;
    equal = next && entries[last] == entries[last - 1] ? equal + 1 : 1;
    successive = next && entries[last] == entries[last - 1] + 1 ? successive + 1 : 1;
    sameHigh = next && highOf(entries[last]) == highOf(entries[last - 1]) ? sameHigh + 1 : 1;
  }
};

size_t atMost(size_t n, size_t limit) { return n < limit ? n : limit; }

// Longest runs first, so that among equal costs the longer last run wins.
// Shorter copy and successive runs start where the best cost is no lower
// (costs never fall along the entries), so the first one that cannot pay
// ends its loop; literal runs save a byte per entry left out and are all tried.
Position settleAt(const std::vector<Position>& at, const std::vector<uint16_t>& entries,
                  size_t end, const Reach& reach, std::vector<uint16_t>& steps) {
  Candidates c;
  const unsigned last = highOf(entries[end - 1]);
  for (size_t n = atMost(reach.equal, kMaxRun); n >= 2; --n)
    if (!c.offerRun(at[end - n], last, last, n, Run::Copy, 2)) break;
  for (size_t n = atMost(reach.successive, kMaxRun); n >= 2; --n)
    if (!c.offerRun(at[end - n], highOf(entries[end - n]), last, n, Run::Successive, 2)) break;
  for (size_t n = atMost(reach.sameHigh, kMaxLiteral); n >= 1; --n)
    c.offerRun(at[end - n], last, last, n, Run::Literal, static_cast<uint32_t>(1 + n));
  return c.settle(steps);
}

uint16_t stepFor(const Position& p, const std::vector<uint16_t>& steps, unsigned high) {
  uint32_t index = p.steps;
  for (unsigned h = 0; h < high; ++h) index += p.cheapest >> h & 1;
  return steps[index];
}

// Where sizes tie at the end, a last run without a one-run setter: its
// setter, if any, is then a plain permanent one.
unsigned finalHigh(const Position& p, const std::vector<uint16_t>& steps) {
  for (uint32_t rest = p.cheapest; rest; rest &= rest - 1) {
    const unsigned h = lowestBit(rest);
    if (packedSetter(stepFor(p, steps, h)) != Setter::OneRun) return h;
  }
  return lowestBit(p.cheapest);
}

std::vector<Step> walkBack(const std::vector<Position>& at, const std::vector<uint16_t>& steps,
                           const std::vector<uint16_t>& entries) {
  std::vector<Step> out;
  size_t end = entries.size();
  unsigned high = end ? finalHigh(at[end], steps) : 0;
  while (end > 0) {
    const uint16_t s = stepFor(at[end], steps, high);
    const size_t length = packedLength(s), first = end - length;
    const unsigned start = highOf(entries[first]);
    out.push_back({packedRun(s), packedSetter(s), static_cast<uint8_t>(start),
                   static_cast<uint8_t>(length), static_cast<uint32_t>(first)});
    if (packedSetter(s) == Setter::None) high = start;
    if (packedSetter(s) == Setter::Permanent) high = lowestBit(at[first].cheapest);
    // A one-run setter leaves `high` as it was: the HH it came from.
    end = first;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

std::vector<Step> shortestParse(const std::vector<uint16_t>& entries) {
  std::vector<Position> at(entries.size() + 1);
  at[0].cheapest = 1;  // HH starts at 0
  std::vector<uint16_t> steps;
  steps.reserve(entries.size() + 1);  // usually one or two per position
  steps.push_back(0);
  Reach reach;
  for (size_t end = 1; end <= entries.size(); ++end) {
    reach.advance(entries, end - 1);
    at[end] = settleAt(at, entries, end, reach, steps);
  }
  return walkBack(at, steps, entries);
}

}  // namespace stm
