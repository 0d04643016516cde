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
// runs, so the work is linear in the entries; memory is a byte per entry and
// two per step stored (none for most entries of a busy map, see below).
//
// Among streams of equal size the first found is kept: at each position the
// longest last run, copy before successive before literal runs, no setter or
// a permanent one before a one-run one; at the end, a last run without a
// one-run setter; before a permanent setter, the high byte of the entry
// before it when that is a cheapest one, else the lowest cheapest.
#include "stm_parse.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

namespace stm {
namespace {

enum class Run : uint8_t { Copy, Successive, Literal };
// How the high byte is in place for a run: already current, a permanent
// setter (t = 0), or a setter for this run only (t = 1).
enum class Setter : uint8_t { None, Permanent, OneRun };

constexpr size_t kMaxRun = 65;      // copy and successive runs: 2 to 65
constexpr size_t kMaxLiteral = 63;  // literal runs: 1 to 63
constexpr unsigned kHighValues = 32;
constexpr uint32_t kUnreached = std::numeric_limits<uint32_t>::max();

unsigned highOf(uint16_t entry) { return entry >> 8; }

// Last step into (position, HH), packed: run 2 bits, setter 2, length 7,
// and once the position is settled the HH it reaches in the top 5.
uint16_t pack(Run run, Setter setter, size_t length) {
  return static_cast<uint16_t>(static_cast<unsigned>(run) | static_cast<unsigned>(setter) << 2 |
                               length << 4);
}
uint16_t withHigh(uint16_t step, unsigned high) { return static_cast<uint16_t>(step | high << 11); }
Run packedRun(uint16_t p) { return static_cast<Run>(p & 3); }
Setter packedSetter(uint16_t p) { return static_cast<Setter>(p >> 2 & 3); }
size_t packedLength(uint16_t p) { return p >> 4 & 127; }
unsigned packedHigh(uint16_t p) { return p >> 11; }

unsigned lowestBit(uint32_t mask) { return static_cast<unsigned>(__builtin_ctz(mask)); }

// The steps of all positions are kept in one list, position after position,
// one for each cheapest HH in increasing order; the walk back needs only how
// many each position has.
struct Position {
  uint32_t best = 0;
  uint32_t cheapest = 0;  // bit h: HH = h reaches here at `best`
};

// The positions a run can reach back to: the last 128 (more than 65).
class Window {
 public:
  Position& operator[](size_t i) { return p_[i % p_.size()]; }
  const Position& operator[](size_t i) const { return p_[i % p_.size()]; }

 private:
  std::array<Position, 128> p_{};
};

// The candidates for one position, gathered before it is settled, then
// cleared for the next. Only the HH values offered (`offered_`) count; the
// choices are made without branches, which random maps would mispredict.
class Candidates {
 public:
  void offer(unsigned high, uint32_t cost, uint16_t step) {
    const uint32_t bit = 1u << high;
    const bool take = !(offered_ & bit) || cost < cost_[high];
    cost_[high] = take ? cost : cost_[high];
    step_[high] = take ? step : step_[high];
    offered_ |= bit;
    bound_ = std::min(bound_, cost);
  }

  // The run of `length` entries from position `from`, of kind `run`, `bytes`
  // long. False, offering nothing, when even its cheapest way costs more than
  // a candidate already offered: the position's best can only be lower, so
  // nothing it offers would be kept.
  bool offerRun(const Position& from, unsigned start, unsigned last, size_t length, Run run,
                uint32_t bytes) {
    if (from.best + bytes > bound_) return false;
    // No setter when the run's high byte is a cheapest one, else a permanent one.
    const uint32_t setter = ~(from.cheapest >> start) & 1;
    offer(last, from.best + bytes + setter, pack(run, static_cast<Setter>(setter), length));
    // One-run setters back to each other cheapest HH, unless already dearer
    // than a candidate.
    if (from.best + 1 + bytes > bound_) return true;
    for (uint32_t rest = from.cheapest & ~(1u << start); rest; rest &= rest - 1)
      offer(lowestBit(rest), from.best + 1 + bytes, pack(run, Setter::OneRun, length));
    return true;
  }

  // Settles the position: its best cost, cheapest HH values and their
  // steps; then clears the candidates.
  Position settle(std::vector<uint16_t>& steps) {
    Position p;
    p.best = bound_;
    for (uint32_t rest = offered_; rest; rest &= rest - 1) {
      const unsigned h = lowestBit(rest);
      p.cheapest |= static_cast<uint32_t>(cost_[h] == p.best) << h;
    }
    for (uint32_t rest = p.cheapest; rest; rest &= rest - 1) {
      const unsigned h = lowestBit(rest);
      steps.push_back(withHigh(step_[h], h));
    }
    offered_ = 0;
    bound_ = kUnreached;
    return p;
  }

 private:
  uint32_t offered_ = 0;
  uint32_t bound_ = kUnreached;  // the cheapest cost offered so far
  std::array<uint32_t, kHighValues> cost_{};
  std::array<uint16_t, kHighValues> step_{};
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

// An entry that starts no copy, successive or longer literal run with the one
// before it (most entries of a busy map) is written as a literal run of 1.
// Its steps are not stored: the walk back knows them from which of the two
// forms it took (below), as the general case would have settled them.
constexpr uint8_t kSingleNoSetter = 0x40;  // its high byte was cheapest before it
constexpr uint8_t kSingleSetter = 0x41;    // else: permanent to it, one-run back to the others
bool isSingle(uint8_t count) { return (count & 0x40) != 0; }

Position settleSingle(const Position& from, unsigned high, uint8_t& count) {
  const uint32_t bit = 1u << high;
  if (from.cheapest & bit) {
    count = kSingleNoSetter;
    return {from.best + 2, bit};
  }
  count = kSingleSetter;
  return {from.best + 3, from.cheapest | bit};
}

// Longest runs first, so that among equal costs the longer last run wins.
// Shorter copy and successive runs start where the best cost is no lower
// (costs never fall along the entries), so the first one that cannot pay
// ends its loop; literal runs save a byte per entry left out and are all tried.
Position settleAt(const Window& at, const std::vector<uint16_t>& entries,
                  size_t end, const Reach& reach, Candidates& c, std::vector<uint16_t>& steps) {
  const unsigned last = highOf(entries[end - 1]);
  for (size_t n = atMost(reach.equal, kMaxRun); n >= 2; --n)
    if (!c.offerRun(at[end - n], last, last, n, Run::Copy, 2)) break;
  for (size_t n = atMost(reach.successive, kMaxRun); n >= 2; --n)
    if (!c.offerRun(at[end - n], highOf(entries[end - n]), last, n, Run::Successive, 2)) break;
  for (size_t n = atMost(reach.sameHigh, kMaxLiteral); n >= 1; --n)
    c.offerRun(at[end - n], last, last, n, Run::Literal, static_cast<uint32_t>(1 + n));
  return c.settle(steps);
}

// One step's bytes, written to end at out[cursor]: the setter, if any, the
// command byte, then the low byte (copy, successive) or bytes (literal).
size_t writeStep(uint16_t step, unsigned high, size_t first, const std::vector<uint16_t>& entries,
                 std::vector<uint8_t>& out, size_t cursor) {
  const size_t length = packedLength(step);
  const size_t bytes = (packedSetter(step) != Setter::None) +
                       (packedRun(step) == Run::Literal ? 1 + length : 2);
  if (bytes >= cursor) throw std::logic_error("STM steps longer than their cost");
  const uint8_t low = static_cast<uint8_t>(entries[first] & 0xFF);
  switch (packedRun(step)) {
    case Run::Copy:
      out[--cursor] = low;
      out[--cursor] = static_cast<uint8_t>((length - 2) << 2 | 0x01);
      break;
    case Run::Successive:
      out[--cursor] = low;
      out[--cursor] = static_cast<uint8_t>((length - 2) << 2 | 0x03);
      break;
    case Run::Literal:
      for (size_t k = length; k-- > 0;) out[--cursor] = static_cast<uint8_t>(entries[first + k] & 0xFF);
      out[--cursor] = static_cast<uint8_t>(length << 2);
      break;
  }
  if (packedSetter(step) == Setter::Permanent) out[--cursor] = static_cast<uint8_t>(high << 3 | 0x02);
  if (packedSetter(step) == Setter::OneRun) out[--cursor] = static_cast<uint8_t>(high << 3 | 0x06);
  return cursor;
}

// The steps of the positions, read from the last back to the first.
class Walk {
 public:
  Walk(const std::vector<uint8_t>& counts, const std::vector<uint16_t>& steps,
       const std::vector<uint16_t>& entries)
      : counts_(counts), entries_(entries), at_(steps.data() + steps.size()) {
    moveTo(entries.size() + 1, entries.size());
  }

  // From position `end` back to `first`.
  void moveTo(size_t end, size_t first) {
    for (size_t p = end; p-- > first;) at_ -= isSingle(counts_[p]) ? 0 : counts_[p];
  }

  // The step into (end, high), `high` one of end's cheapest values (so the
  // last stored step when no other is for it).
  uint16_t stepInto(size_t end, unsigned high) const {
    const uint8_t count = counts_[end];
    if (isSingle(count)) {
      const Setter setter = count == kSingleNoSetter              ? Setter::None
                            : high == highOf(entries_[end - 1]) ? Setter::Permanent
                                                                : Setter::OneRun;
      return withHigh(pack(Run::Literal, setter, 1), high);
    }
    for (unsigned k = 0; k + 1 < count; ++k)
      if (packedHigh(at_[k]) == high) return at_[k];
    return at_[count - 1];
  }

  // A cheapest HH at `end` to come from before a permanent setter: the last
  // entry's high byte when it is one, else the lowest.
  unsigned anyCheapest(size_t end) const {
    if (end == 0) return 0;
    const unsigned last = highOf(entries_[end - 1]);
    if (isSingle(counts_[end])) return last;
    for (unsigned k = 0; k < counts_[end]; ++k)
      if (packedHigh(at_[k]) == last) return last;
    return packedHigh(at_[0]);
  }

  // Where sizes tie at the end, a last run without a one-run setter: its
  // setter, if any, is then a plain permanent one.
  unsigned finalHigh(size_t end) const {
    if (isSingle(counts_[end])) return highOf(entries_[end - 1]);
    for (unsigned k = 0; k < counts_[end]; ++k)
      if (packedSetter(at_[k]) != Setter::OneRun) return packedHigh(at_[k]);
    return packedHigh(at_[0]);
  }

 private:
  const std::vector<uint8_t>& counts_;
  const std::vector<uint16_t>& entries_;
  const uint16_t* at_;  // the steps of the position the walk is at
};

// From the last entry back to the first, each step written in front of the
// one after it; the buffer holds exactly the best cost's bytes.
void walkBack(const std::vector<uint8_t>& counts, const std::vector<uint16_t>& steps,
              const std::vector<uint16_t>& entries, std::vector<uint8_t>& out, size_t cursor) {
  Walk walk(counts, steps, entries);
  size_t end = entries.size();
  unsigned high = end ? walk.finalHigh(end) : 0;
  while (end > 0) {
    const uint16_t s = walk.stepInto(end, high);
    const size_t first = end - packedLength(s);
    walk.moveTo(end, first);
    const unsigned start = highOf(entries[first]);
    cursor = writeStep(s, start, first, entries, out, cursor);
    if (packedSetter(s) == Setter::None) high = start;
    if (packedSetter(s) == Setter::Permanent) high = walk.anyCheapest(first);
    // A one-run setter leaves `high` as it was: the HH it came from.
    end = first;
  }
  if (cursor != 1) throw std::logic_error("STM steps shorter than their cost");
}

}  // namespace

std::vector<uint8_t> shortestStream(const std::vector<uint16_t>& entries, uint8_t widthByte) {
  // Costs are needed only as far back as a run reaches; the steps of every
  // position, for the walk back.
  Window at;
  at[0].cheapest = 1;  // HH starts at 0
  std::vector<uint8_t> counts(entries.size() + 1);
  counts[0] = 1;
  std::vector<uint16_t> steps;
  // Usually one or two per position not settled as a single literal; pages
  // reserved but not used cost nothing.
  steps.reserve(2 * entries.size() + 1);
  steps.push_back(0);
  Reach reach;
  Candidates candidates;
  for (size_t end = 1; end <= entries.size(); ++end) {
    reach.advance(entries, end - 1);
    if (reach.equal == 1 && reach.successive == 1 && reach.sameHigh == 1) {
      at[end] = settleSingle(at[end - 1], highOf(entries[end - 1]), counts[end]);
      continue;
    }
    const size_t stepsBefore = steps.size();
    at[end] = settleAt(at, entries, end, reach, candidates, steps);
    counts[end] = static_cast<uint8_t>(steps.size() - stepsBefore);
  }
  std::vector<uint8_t> out(1 + at[entries.size()].best + 1);
  out.front() = widthByte;
  out.back() = 0x00;  // end of the data
  walkBack(counts, steps, entries, out, out.size() - 1);
  return out;
}

}  // namespace stm
