// The cheapest way of reaching each position is kept in three states: after
// a literal or 111 tag, after a copy, and (to VRAM) before the first copy.
// What R0 holds is kept apart, per offset. A copy from R0 at j with offset r
// follows a copy from r that ended at some e < j, then single bytes from e
// to j, whose costs (7 or 9 bits) depend on the position alone. With P the
// sum of those costs up to a position, the cheapest such state at j is
// P(j) + min over e of (cost at e - P(e)): one "anchor" per offset serves
// every later copy from R0. Only copies that end where their offset stops
// agreeing make anchors (one that stops sooner and goes on with single bytes
// that agree is never cheaper), so each offset that agrees at a position
// carries the cheapest copy so far to the end of its run, and that becomes
// its anchor when the run ends. This makes R0 part of the shortest path
// without a state per offset at every position.
//
// Costs in bits: a literal 9; a 111 byte 7; a 110 copy 11; a copy from R0
// 4 + gamma(length); a new copy 2 + gamma(high byte + 2, + 3 after a literal)
// + 8 + gamma(length less its adjustment), where gamma(v) takes twice the
// number of bits below v's top bit.
//
// Copies are tried to every length up to kDense, then to the longest length
// of each gamma size and to where they stop agreeing (to VRAM, at most 255
// bytes). A copy of kNice bytes or more is taken whole, nothing inside it
// relaxed but a longer copy starting inside it (see longCopy).
#include "aplib_parse.hpp"

#include <algorithm>

#include "aplib_copies.hpp"

namespace aplib {

namespace {

constexpr uint32_t kNice = 1024;
constexpr size_t kRing = 2 * kNice;  // above the farthest a relaxed copy reaches
constexpr uint32_t kDense = 32;
constexpr uint32_t kNoCost = 0xFFFFFFFF;
constexpr uint32_t kLiteralBits = 9, kByteBits = 7, kShortBits = 11;
constexpr uint32_t kNearWindow = 1279;  // the copy lists' 2-byte chain reaches this far
constexpr size_t kRecentFar = 1;  // far offsets kept for 2-byte copies from R0: the latest
constexpr size_t kFarReach = 16;
constexpr int64_t kRepSlack = 24;
constexpr size_t kMostDue = CopyFinder::kMostLive + CopyFinder::kMostStarts + kRecentFar;

enum State : int { kLit = 0, kCopy = 1, kDirty = 2 };

// How a state was reached: a step, and what it came from (a state at the
// position `length` back, or for a copy from R0, an anchor's record).
struct Back {
  uint32_t link;
  uint16_t offset, length;
};
constexpr uint32_t kAnchorLink = 0x80000000;

Back viaState(Kind kind, int state, uint32_t offset, uint32_t length) {
  return {uint32_t(kind) | uint32_t(state) << 3, uint16_t(offset), uint16_t(length)};
}
// A copy from R0 names its anchor by offset until it is kept (stored as a
// state's way, or as an anchor's): then by the anchor's record, made at that
// moment (the anchor of that offset may change later).
constexpr uint32_t kUnrecorded = 0x7FFFFFFF;
Back viaAnchor(uint32_t offset, uint32_t length) {
  return {kAnchorLink | kUnrecorded, uint16_t(offset), uint16_t(length)};
}

struct Slot {
  uint32_t cost[3] = {kNoCost, kNoCost, kNoCost};
};

// Per offset, what a copy from R0 with that offset starts from: the cost at
// the end of a copy from that offset, less P there (kNoAnchor: none yet);
// and apart (read only when one is kept), that copy.
constexpr int32_t kNoAnchor = INT32_MAX;

// A run that ends at a position: its offset and cheapest copy to the end.
struct Due {
  uint32_t offset, cost;
  Back back;
};

// A far offset kept for 2-byte copies from R0, and where its anchor's copy ended.
struct Far {
  uint32_t offset, position;
};

struct Record {
  uint32_t position;
  Back back;
};

uint32_t gammaBits(uint32_t v) { return 2 * uint32_t(31 - __builtin_clz(v)); }

uint32_t shortestCopy(uint32_t offset, const Rules& rules) {
  if (offset < 128) return 4;
  if (offset < 1280) return 2;
  return !rules.vram && offset >= 32000 ? 4 : 3;
}

// The nearest earlier byte equal to the one at i, within 15 back; and, for
// the to-VRAM loader's first copy, the nearest one whose byte before is
// equal too (so a carry that adds 1 to the offset copies the same byte).
class NearBytes {
 public:
  explicit NearBytes(const std::vector<uint8_t>& data) : data_(data) {
    for (int v = 0; v < 256; ++v) last_[v] = pair_[v] = -64;
  }
  void advance(size_t i) {  // positions 1, 2, ... in order
    const int64_t p = int64_t(i) - 1;
    const uint8_t v = data_[size_t(p)];
    last_[v] = p;
    if (p >= 1 && data_[size_t(p) - 1] == v) pair_[v] = p;
  }
  unsigned near(size_t i) const { return within(i, last_[data_[i]]); }
  unsigned nearSafe(size_t i) const { return within(i, pair_[data_[i]]); }

 private:
  static unsigned within(size_t i, int64_t p) { return int64_t(i) - p <= 15 ? unsigned(int64_t(i) - p) : 0; }
  const std::vector<uint8_t>& data_;
  int64_t last_[256], pair_[256];
};

class Parser {
 public:
  Parser(const std::vector<uint8_t>& data, const Rules& rules)
      : data_(data),
        rules_(rules),
        nice_(kNice),
        cap_(rules.longest < kNice - 1 ? rules.longest : kNice - 1),
        frontier_(data, rules.farthest),
        bytes_(data),
        ring_(kRing),
        copyBack_(data.size() + 1),
        litFrom_(data.size() + 1),
        nearOf_(data.size()),
        anchors_(std::min<size_t>(rules.farthest, data.size()) + 1, kNoAnchor),
        anchorCopies_(anchors_.size()) {
    for (uint32_t k = 0; k < kOffsetBlocks; ++k)
      byOffset_[k] = {uint8_t(lengthAdjust(k << 7, rules)), uint8_t(shortestCopy(k << 7, rules))};
  }

  template <typename Each>
  bool run(Each each) {
    const size_t n = data_.size();
    records_.reserve(n / 16);
    slot(1).cost[rules_.vram ? kDirty : kLit] = 0;
    for (size_t i = 1; i < n;) {
      frontier_.advance(i);
      seeByte(i);
      i = fromPosition(i);
    }
    const Slot& end = slot(n);
    const int best = end.cost[kLit] <= end.cost[kCopy] ? kLit : kCopy;
    if (end.cost[best] == kNoCost) return false;
    walkBack(n, best, each);
    return true;
  }

 private:
  Slot& slot(size_t j) { return ring_[j & (kRing - 1)]; }

  // lengthAdjust and shortestCopy looked up: both change only at offsets
  // 128, 1280 and 32000, all multiples of 128.
  uint32_t adjustOf(uint32_t offset) const { return byOffset_[offset >> 7].adjust; }
  uint32_t shortestOf(uint32_t offset) const { return byOffset_[offset >> 7].shortest; }

  static int cleanOf(const Slot& s) { return s.cost[kLit] <= s.cost[kCopy] ? kLit : kCopy; }
  int cleanState(size_t i) { return cleanOf(slot(i)); }

  void reach(size_t j, int state, uint32_t cost, const Back& b) {
    Slot& s = slot(j);
    if (cost >= s.cost[state]) return;
    s.cost[state] = cost;
    if (state == kCopy) copyBack_[j] = recorded(b);
    else if (state == kLit) litFrom_[j] = uint8_t((b.link >> 3) & 3);
  }

  size_t fromPosition(size_t i) {
    if (frontier_.longest() >= nice_) return longCopy(i, frontier_.longest());
    singleBytes(i);
    copies(i);
    farRuns(i);
    repCopies(i);
    finish(i);
    return i + 1;
  }

  // One pass over the offsets agreeing here: new copies from the nearest
  // offset for each length, 110 copies from the nearest up to 127 back, each
  // offset's run, and the copies from R0 to try.
  void copies(size_t i) {
    reps_.clear();
    const Slot at = slot(i);  // a copy (nothing reached from i changes i's costs), kept in registers
    const int clean = cleanOf(at);
    const uint32_t cleanCost = at.cost[clean];
    uint32_t covered = 1, shorts = 1;
    for (Copy& c : frontier_) {
      if (c.length > covered) {
        newCopy(i, at, c, covered);
        covered = c.length;
      }
      if (c.offset <= 127 && c.length > shorts && cleanCost != kNoCost) {
        for (uint32_t length = shorts + 1; length <= 3 && length <= c.length; ++length)
          reach(i + length, kCopy, cleanCost + kShortBits, viaState(Kind::Short, clean, c.offset, length));
        shorts = c.length;
      }
      if (run(i, at, c))
        reps_.push_back({uint32_t(prefix_ + c.note.anchor), c.length < cap_ ? c.length : cap_, c.offset});
    }
    dirtyShort(i);
  }

  // Position i is taken up: the runs that end here become anchors, for
  // copies from R0 after it.
  void finish(size_t i) {
    DueList& due = due_[i % 3];
    const uint32_t limit = slot(i).cost[cleanState(i)] + kRepSlack;  // (settling leaves the costs at i alone)
    for (size_t k = 0; k < due.count; ++k) settle(due.at[k].offset, due.at[k].cost, due.at[k].back, i, limit);
    due.count = 0;
    if (deferred_.length && deferred_.position == i) {
      settle(deferred_.offset, deferred_.cost, deferred_.back, i, limit);
      deferred_.length = 0;
    }
    slot(i) = Slot{};
    prefix_ += singleBits(i);
  }

  // Each position in turn, before anything from it is relaxed: its nearest
  // equal byte up to 15 back, noted for its single-byte steps.
  void seeByte(size_t i) {
    bytes_.advance(i);
    nearOf_[i] = uint8_t(bytes_.near(i));
  }

  // What a single byte costs at i once a copy has been made (111 from up to
  // 15 back or 111 0 for 0x00, 7 bits; a literal, 9).
  uint32_t singleBits(size_t i) const { return data_[i] == 0 || nearOf_[i] ? kByteBits : kLiteralBits; }

  void singleBytes(size_t i) {
    const Slot& s = slot(i);
    const int from = cleanState(i);
    if (s.cost[from] != kNoCost) {
      const unsigned near = nearOf_[i];
      const Kind kind = near || data_[i] == 0 ? Kind::Byte : Kind::Literal;
      reach(i + 1, kLit, s.cost[from] + singleBits(i), viaState(kind, from, near, 1));
    }
    if (s.cost[kDirty] == kNoCost) return;
    const uint32_t dirty = s.cost[kDirty];
    if (const unsigned safe = bytes_.nearSafe(i))  // loads the same either way, and clears the carry
      reach(i + 1, kLit, dirty + kByteBits, viaState(Kind::Byte, kDirty, safe, 1));
    else if (data_[i] == 0)
      reach(i + 1, kDirty, dirty + kByteBits, viaState(Kind::Byte, kDirty, 0, 1));
    else
      reach(i + 1, kDirty, dirty + kLiteralBits, viaState(Kind::Literal, kDirty, 0, 1));
  }

  // Lengths lo..hi of one cost rule, `adjust` taken off before the gamma
  // code: all of the short ones, then the longest of each code size and hi.
  template <typename Relax>
  static void lengths(uint32_t lo, uint32_t hi, uint32_t adjust, Relax relax) {
    uint32_t length = lo;
    for (; length <= hi && length <= kDense; ++length) relax(length);
    while (length <= hi) {
      const uint32_t top = (2u << (31 - __builtin_clz(length - adjust))) - 1 + adjust;
      if (top >= hi) {
        relax(hi);
        break;
      }
      relax(top);
      length = top + 1;
    }
  }

  // The cheapest state to start a 10 copy from `offset` at i, and its cost
  // up to the length's code.
  std::pair<int, uint32_t> copyStart(size_t i, uint32_t offset) { return copyStart(slot(i), offset); }
  static std::pair<int, uint32_t> copyStart(const Slot& s, uint32_t offset) {
    const uint32_t high = offset >> 8;
    const int lit = s.cost[kDirty] < s.cost[kLit] ? kDirty : kLit;
    std::pair<int, uint32_t> best{lit, s.cost[lit] == kNoCost ? kNoCost : s.cost[lit] + gammaBits(high + 3)};
    if (s.cost[kCopy] != kNoCost && s.cost[kCopy] + gammaBits(high + 2) < best.second)
      best = {kCopy, s.cost[kCopy] + gammaBits(high + 2)};
    if (best.second != kNoCost) best.second += 10;
    return best;
  }

  // New copies from the nearest offset for each length: c's lengths past
  // what nearer offsets cover (the full length is its run's, in run()).
  void newCopy(size_t i, const Slot& at, const Copy& c, uint32_t covered) {
    const uint32_t shortest = shortestOf(c.offset);
    const uint32_t lo = covered + 1 > shortest ? covered + 1 : shortest;
    const uint32_t hi = c.length <= cap_ ? c.length - 1 : cap_;
    if (lo > hi) return;
    const std::pair<int, uint32_t> from = copyStart(at, c.offset);
    if (from.second == kNoCost) return;
    const uint32_t adjust = adjustOf(c.offset);
    lengths(lo, hi, adjust, [&](uint32_t length) {
      reach(i + length, kCopy, from.second + gammaBits(length - adjust), viaState(Kind::Copy, from.first, c.offset, length));
    });
  }

  // Before the first copy, to VRAM: only a 110 copy that loads the same with
  // the caller's carry set. R0 is no anchor then (the carry may have moved
  // its offset by 128).
  void dirtyShort(size_t i) {
    const Slot& s = slot(i);
    if (s.cost[kDirty] == kNoCost || s.cost[kDirty] >= s.cost[cleanState(i)]) return;
    for (uint32_t length = 2; length <= 3 && i + length <= data_.size(); ++length)
      if (const unsigned d = safeShort(i, length))
        reach(i + length, kCopy, s.cost[kDirty] + kShortBits, viaState(Kind::Short, kDirty, d, length));
  }

  // A 110 copy the to-VRAM loader reads the same with its carry set (offset
  // + 128) and clear: the nearest such offset, or 0.
  unsigned safeShort(size_t i, uint32_t length) const {
    for (unsigned d = 1; d <= 127 && i >= d + 128; ++d) {
      bool same = true;
      for (uint32_t k = 0; k < length && same; ++k)
        same = data_[i + k] == data_[i + k - d] && data_[i + k] == data_[i + k - d - 128];
      if (same) return d;
    }
    return 0;
  }

  // Each offset agreeing here: the cheapest copy from here to where it stops
  // agreeing (10, 110 or from R0), kept for its anchor, which is settled
  // once the run's end has been taken up.
  // A copy from R0 saves at most kRepSlack bits over the same copy with its
  // offset written out (which leaves R0 the same), or over a 110 copy or two
  // single bytes where that copy is too short: one from an anchor that costs
  // more than that above the cheapest state at i cannot win.
  bool useful(int32_t anchor, uint32_t cleanCost) const {
    return cleanCost == kNoCost || prefix_ + int64_t(anchor) <= int64_t(cleanCost) + kRepSlack;
  }

  // Offsets beyond 1279 that agree for just 2 bytes are not in the lists
  // (their chain keys 3 bytes); a copy from R0 can still take them, soon
  // after the copy that made the anchor: those of the latest far anchors
  // (kRecentFar) whose copies ended up to kFarReach bytes back are tried.
  void farRuns(size_t i) {
    const size_t n = data_.size();
    if (i + 2 > n) return;
    size_t kept = 0;
    for (size_t k = 0; k < farCount_; ++k) {
      const Far f = far_[k];
      if (i > f.position + kFarReach) continue;
      far_[kept++] = f;
      const uint32_t r = f.offset;
      if (r >= i || data_[i] != data_[i - r] || data_[i + 1] != data_[i + 1 - r]) continue;
      if (data_[i - 1] == data_[i - 1 - r] || (i + 2 < n && data_[i + 2] == data_[i + 2 - r])) continue;
      Copy two{r, 2, true, {}};
      run(i, slot(i), two);
    }
    farCount_ = kept;
  }

  // Returns whether c's anchor may serve a copy from R0 at i (see useful).
  bool run(size_t i, const Slot& at, Copy& c) {
    RunNote& note = c.note;
    if (c.fresh) {  // the anchor stays as it is while the run lasts
      note.anchor = anchors_[c.offset];
      note.cost = kNoCost;
    }
    const int clean = cleanOf(at);
    const uint32_t cleanCost = at.cost[clean];
    const bool repeats = note.anchor != kNoAnchor && useful(note.anchor, cleanCost);
    uint32_t best = kNoCost;
    Back how{};
    if (c.length > cap_) return repeats;  // to VRAM, too long for one copy: no copy to its end yet
    if (c.length >= shortestOf(c.offset)) {
      const std::pair<int, uint32_t> from = copyStart(at, c.offset);
      if (from.second != kNoCost) {
        best = from.second + gammaBits(c.length - adjustOf(c.offset));
        how = viaState(Kind::Copy, from.first, c.offset, c.length);
      }
    }
    if (c.offset <= 127 && c.length <= 3 && cleanCost != kNoCost && cleanCost + kShortBits < best) {
      best = cleanCost + kShortBits;
      how = viaState(Kind::Short, clean, c.offset, c.length);
    }
    if (repeats) {
      const uint32_t rep = uint32_t(prefix_ + note.anchor) + 4 + gammaBits(c.length);
      if (rep < best) best = rep, how = viaAnchor(c.offset, c.length);
    }
    if (best != kNoCost) {
      reach(i + c.length, kCopy, best, how);
      if (best < note.cost) note.cost = best, note.link = how.link, note.offset = how.offset, note.length = how.length;
    }
    // Its last start: the run ends at i + 2.
    if (c.length == 2) {
      DueList& due = due_[(i + 2) % 3];
      if (due.count < kMostDue) due.at[due.count++] = {c.offset, note.cost, {note.link, note.offset, note.length}};
      __builtin_prefetch(&anchors_[c.offset], 1);
    }
    return repeats;
  }

  // A copy from `offset` ending at e (being taken up) becomes its anchor
  // when cheaper, and when it costs at most kRepSlack above the cheapest
  // state at e (limit: that cost plus kRepSlack; an anchor only falls
  // further behind after it).
  void settle(uint32_t offset, uint32_t cost, const Back& how, size_t e, uint32_t limit) {
    if (cost == kNoCost || cost > limit) return;
    const int32_t value = int32_t(int64_t(cost) - prefix_);
    if (value >= anchors_[offset]) return;
    anchors_[offset] = value;
    anchorCopies_[offset] = {uint32_t(e), recorded(how), 0};
    if (offset > kNearWindow) rememberFar({offset, uint32_t(e)});
  }

  struct Rep {
    uint32_t start, length, offset;  // start: the cost of the state R0 = offset here
  };

  // Copies from R0 at i, to every length: for each length the cheapest of
  // the anchored offsets agreeing that far.
  void repCopies(size_t i) {
    if (reps_.empty()) return;
    std::sort(reps_.begin(), reps_.end(), [](const Rep& a, const Rep& b) { return a.length > b.length; });
    Rep best = reps_[0];
    for (size_t k = 0; k < reps_.size(); ++k) {
      if (reps_[k].start < best.start) best = reps_[k];
      const uint32_t lo = k + 1 < reps_.size() ? reps_[k + 1].length + 1 : 2;
      const uint32_t hi = reps_[k].length;
      if (lo > hi) continue;
      lengths(lo, hi, 0, [&](uint32_t length) {
        reach(i + length, kCopy, best.start + 4 + gammaBits(length), viaAnchor(best.offset, length));
      });
    }
  }

  // The latest offsets beyond 1279 to become anchors, newest first.
  void rememberFar(const Far& f) {
    size_t k = 0;
    while (k < farCount_ && far_[k].offset != f.offset) ++k;
    if (k == farCount_ && farCount_ < kRecentFar) ++farCount_;
    if (k == kRecentFar) k = kRecentFar - 1;
    for (; k > 0; --k) far_[k] = far_[k - 1];
    far_[0] = f;
  }

  // A copy of nice_ bytes or more being taken whole: where it ends, its
  // cost and step, and what it costs before its length's code (so that it
  // can be cut shorter); the nearest offset agreeing to its end.
  struct Long {
    size_t end, agrees;  // agrees: where its offset stops agreeing (past end when capped)
    uint32_t cost, base, adjust, shortest;
    Back how;
    uint32_t nearest, nearestAdjust, nearestShortest;
  };

  // The cheapest long copy from i: from the nearest offset agreeing
  // `longest` bytes (to VRAM 255 of them), or from R0 where an anchor agrees
  // that far.
  Long longAt(size_t i, uint32_t longest) {
    const uint32_t length = longest < rules_.longest ? longest : rules_.longest;
    uint32_t nearest = 0;
    for (const Copy& c : frontier_)
      if (c.length >= length) {
        nearest = c.offset;
        break;
      }
    const std::pair<int, uint32_t> from = copyStart(i, nearest);
    const uint32_t adjust = lengthAdjust(nearest, rules_), shortest = shortestCopy(nearest, rules_);
    Long l{i + length, i + longest, from.second + gammaBits(length - adjust), from.second, adjust, shortest,
           viaState(Kind::Copy, from.first, nearest, length), nearest, adjust, shortest};
    for (const Copy& c : frontier_) {
      const int32_t anchor = c.fresh ? anchors_[c.offset] : c.note.anchor;  // a new run's note is not made yet
      if (anchor == kNoAnchor || c.length < length) continue;
      const uint32_t base = uint32_t(prefix_ + anchor) + 4;
      if (base + gammaBits(length) < l.cost)
        l.agrees = i + c.length, l.cost = base + gammaBits(length), l.base = base, l.adjust = 0, l.shortest = 2,
        l.how = viaAnchor(c.offset, length);
    }
    return l;
  }

  // A long copy is taken whole: nothing inside it is relaxed. But it may
  // start later, from a state reached inside it (by a copy from before i),
  // the nearest offset going on to the same end; and where a long copy
  // starting inside it agrees farther, it is cut there and that one taken.
  size_t longCopy(size_t i, uint32_t longest) {
    Long l = longAt(i, longest);
    finish(i);
    for (size_t k = i + 1; k < l.end; ++k) {
      const uint32_t farthest = frontier_.pass(k);
      seeByte(k);
      const uint32_t rest = uint32_t(l.end - k);
      if (rest >= l.nearestShortest) {
        const std::pair<int, uint32_t> inside = copyStart(k, l.nearest);
        const uint32_t cost = inside.second + gammaBits(rest - l.nearestAdjust);
        if (inside.second != kNoCost && cost < l.cost)
          l.cost = cost, l.base = inside.second, l.adjust = l.nearestAdjust, l.shortest = l.nearestShortest,
          l.how = viaState(Kind::Copy, inside.first, l.nearest, rest);
      }
      const uint32_t done = uint32_t(k - (l.end - l.how.length));  // bytes of the copy taken so far
      if (farthest >= nice_ && k + farthest > l.agrees && done >= l.shortest) {
        Back cut = l.how;
        cut.length = uint16_t(done);
        reach(k, kCopy, l.base + gammaBits(done - l.adjust), cut);
        frontier_.rebuild(k);
        l = longAt(k, frontier_.longest());
      }
      finish(k);
    }
    reach(l.end, kCopy, l.cost, l.how);
    deferred_ = {l.how.offset, l.cost, l.how, l.end, l.how.length};
    return l.end;
  }

  // The steps from the end back to the first byte, then handed on in order.
  // The single bytes are worked out again as singleBytes chose them. The
  // steps go into copyBack_ from its end (each step takes at least one
  // position, so the slot written has always been read already).
  template <typename Each>
  void walkBack(size_t j, int state, Each each) {
    size_t out = copyBack_.size();
    auto put = [&](const Step& s) { copyBack_[--out] = {uint32_t(s.kind), s.offset, uint16_t(s.length)}; };
    bool recorded = false;  // b is an anchor's record, not copyBack_[j]
    Back b{};
    while (j > 1) {
      if (state != kCopy) {
        const int from = state == kLit ? int(litFrom_[j]) : int(kDirty);
        const Step one = from == kDirty ? dirtyStep(j - 1, state == kLit) : singleStep(j - 1);
        state = from;
        --j;
        if (state == kCopy) b = copyBack_[j], recorded = true;
        put(one);
        continue;
      }
      if (!recorded) b = copyBack_[j];
      recorded = false;
      if (b.link & kAnchorLink) {
        const Step rep{Kind::Rep, b.offset, b.length};
        j -= b.length;
        const Record r = records_[b.link & ~kAnchorLink];
        put(rep);
        for (; j > r.position; --j) put(singleStep(j - 1));
        b = r.back;
        recorded = true;
        continue;
      }
      const Step step{Kind(b.link & 7), b.offset, b.length};
      j -= b.length;
      state = int((b.link >> 3) & 3);
      if (state == kCopy) b = copyBack_[j], recorded = true;
      put(step);
    }
    for (; out < copyBack_.size(); ++out)
      each(Step{Kind(copyBack_[out].link & 7), copyBack_[out].offset, copyBack_[out].length});
  }

  // A single byte once a copy has been made: 111 from the nearest equal byte
  // up to 15 back (as noted on the way forward), else 111 0 for 0x00, else a
  // literal.
  Step singleStep(size_t i) const {
    const unsigned near = nearOf_[i];
    return {near || data_[i] == 0 ? Kind::Byte : Kind::Literal, uint16_t(near), 1};
  }

  // A single byte before the first copy, to VRAM: 111 from a byte whose byte
  // before is equal (that one clears the carry: `safe`), else 111 0 for
  // 0x00, else a literal.
  Step dirtyStep(size_t i, bool safe) const {
    if (safe)
      for (unsigned o = 1; o <= 15 && o + 1 <= i; ++o)
        if (data_[i - o] == data_[i] && data_[i - o - 1] == data_[i]) return {Kind::Byte, uint16_t(o), 1};
    return {data_[i] == 0 ? Kind::Byte : Kind::Literal, 0, 1};
  }

  // The anchor of a long copy, settled once its end has been taken up.
  struct Deferred {
    uint32_t offset, cost;
    Back back;
    size_t position;
    uint32_t length;
  };

  const std::vector<uint8_t>& data_;
  Rules rules_;
  static constexpr uint32_t kOffsetBlocks = 65536 >> 7;
  struct OffsetCosts {
    uint8_t adjust, shortest;
  };
  OffsetCosts byOffset_[kOffsetBlocks];
  uint32_t nice_, cap_;
  CopyFinder frontier_;
  NearBytes bytes_;
  int64_t prefix_ = 0;  // P at the position being taken up
  std::vector<Slot> ring_;
  // How each position's state after a copy was reached; the state after a
  // single byte needs only the state before it (the byte's step follows from
  // the data), the one before the first copy nothing.
  std::vector<Back> copyBack_;
  std::vector<uint8_t> litFrom_;
  std::vector<uint8_t> nearOf_;  // per position seen, the nearest equal byte up to 15 back (0: none)
  std::vector<int32_t> anchors_;
  // Per offset, the copy its anchor stands for: where it ended, its way, and
  // 1 + its record once a kept way refers to it (0: not yet).
  struct AnchorCopy {
    uint32_t position = 0;
    Back back{};
    uint32_t record = 0;
  };
  std::vector<AnchorCopy> anchorCopies_;
  std::vector<Record> records_;
  std::vector<Rep> reps_;
  // The way b, a copy from R0 by its anchor's record: made now, once for
  // each anchor an offset has had.
  Back recorded(Back b) {
    if ((b.link & ~kAnchorLink) != kUnrecorded || !(b.link & kAnchorLink)) return b;
    AnchorCopy& a = anchorCopies_[b.offset];
    if (!a.record) {
      records_.push_back({a.position, a.back});
      a.record = uint32_t(records_.size());
    }
    b.link = kAnchorLink | (a.record - 1);
    return b;
  }

  // The runs that end at a position, by position % 3.
  struct DueList {
    size_t count = 0;
    Due at[kMostDue];
  };
  DueList due_[3];
  Deferred deferred_{0, 0, {}, 0, 0};
  Far far_[kRecentFar] = {};
  size_t farCount_ = 0;
};

}  // namespace

bool shortestParse(const std::vector<uint8_t>& data, const Rules& rules, const std::function<void(const Step&)>& each) {
  return Parser(data, rules).run(each);
}

}  // namespace aplib
