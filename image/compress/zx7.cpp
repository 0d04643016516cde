// ZX7's shortest path. A copy's cost depends on its offset only through two
// classes (up to 128 back, up to 2176 back), so the longest copy of each
// class at a position stands for all of them; and it depends on its length
// only through the gamma code's bucket, so the copies from one position
// reach each bucket's range of end positions at one cost. Those ranges move
// forward with the position at both ends (a copy of length L at i is one of
// L - 1 at i + 1), so each bucket keeps a sliding-window minimum: the cost
// at every position comes from a literal and one look per live bucket, and a
// copy of 60000 bytes costs no more than one of 2.
#include "zx7.hpp"

#include <stdexcept>

#include "lz_bit_writer.hpp"
#include "lz_chain.hpp"
#include "lz_ring.hpp"

namespace {

constexpr size_t kNearOffset = 128, kFarOffset = 2176, kLongest = 65536;
constexpr int kBuckets = 16;  // lengths 2^k + 1 to 2^(k+1), k = 0 to 15
constexpr uint32_t kLiteralBits = 9, kEndBits = 18;

uint32_t copyBits(int bucket, int far) { return 10 + 2 * uint32_t(bucket) + (far ? 4 : 0); }

struct Longest {
  uint32_t length = 0, offset = 0;
};

// The longest copy from up to 128 back (near) and up to 2176 back (far) at
// each position in turn, carried over from the position before and
// completed with the copies that start at this one.
class CopyFinder {
 public:
  explicit CopyFinder(const std::vector<uint8_t>& data) : data_(data), chain_(data, 2, kFarOffset) {}

  // Positions 1, 2, ... in order.
  void advance(size_t i) {
    near.length -= near.length > 0;
    far.length -= far.length > 0;
    if (i + 1 >= data_.size()) return;
    chain_.insert(i - 1);
    chain_.forEachStart(i, [&](size_t p) {
      consider(i, p);
      return true;
    });
  }

  Longest near, far;

 private:
  void consider(size_t i, size_t p) {
    const size_t n = data_.size(), offset = i - p;
    const uint32_t beat = offset <= kNearOffset ? near.length : far.length;
    if (beat >= 2 && (i + beat >= n || data_[i + beat] != data_[p + beat])) return;
    uint32_t length = 2;
    while (i + length < n && data_[i + length] == data_[p + length]) ++length;
    if (offset <= kNearOffset && length > near.length) near = {length, uint32_t(offset)};
    if (length > far.length) far = {length, uint32_t(offset)};
  }

  const std::vector<uint8_t>& data_;
  lz::ChainIndex chain_;
};

// A copy from `from` whose cost class and bucket reach positions up to `end`,
// at `bits` (the cost to `from` plus the copy's).
struct Reach {
  uint32_t from, bits, end;
};

// Per class (near, far) and bucket: copies waiting until their bucket's
// shortest length is reached, and the live ones as a monotone queue (costs
// rising from the front; every later one reaches at least as far).
class Buckets {
 public:
  // Copies from i of up to `longest` bytes; the buckets whose lengths all
  // stay within `covered` are left out (a cheaper class copies those).
  void add(uint32_t i, uint32_t bits, uint32_t longest, int far, uint32_t covered = 0) {
    if (longest > kLongest) longest = kLongest;
    for (int k = 0; k < kBuckets; ++k) {
      const uint32_t shortest = (1u << k) + 1, top = 2u << k;
      if (shortest > longest) break;
      if (top <= covered) continue;
      waiting_[far][k].pushBack({i, bits + copyBits(k, far), i + (longest < top ? longest : top)});
      live_ |= 1u << (far * kBuckets + k);
    }
  }

  // The cheapest copy ending at j, if any beats `bits`: sets `bits` and `step`.
  void best(uint32_t j, uint32_t& bits, uint32_t& step) {
    for (uint32_t set = live_; set; set &= set - 1) {
      const int b = __builtin_ctz(set), far = b / kBuckets, k = b % kBuckets;
      lz::Ring<Reach>& wait = waiting_[far][k];
      lz::Ring<Reach>& live = queue_[far][k];
      if (!wait.empty() && wait.front().from + (1u << k) + 1 == j) {
        const Reach r = wait.front();
        wait.popFront();
        while (!live.empty() && live.back().bits >= r.bits) live.popBack();
        live.pushBack(r);
      }
      while (!live.empty() && live.front().end < j) live.popFront();
      if (!live.empty() && live.front().bits < bits) {
        bits = live.front().bits;
        step = (j - live.front().from) << 1 | uint32_t(far);
      }
      if (wait.empty() && live.empty()) live_ &= ~(1u << b);
    }
  }

 private:
  lz::Ring<Reach> waiting_[2][kBuckets], queue_[2][kBuckets];
  uint32_t live_ = 0;
};

struct Parse {
  std::vector<uint32_t> step;  // at each end position: length << 1 | far (length 1: a literal)
  std::vector<uint8_t> nearOffset;   // offset - 1 of the near copy starting at each position
  std::vector<uint16_t> farOffset;   // offset - 1 of the far copy
  uint32_t bits = 0;                 // after the first byte, before the end
};

Parse shortestPath(const std::vector<uint8_t>& data) {
  const size_t n = data.size();
  Parse p{std::vector<uint32_t>(n + 1), std::vector<uint8_t>(n), std::vector<uint16_t>(n), 0};
  CopyFinder finder(data);
  Buckets buckets;
  uint32_t bits = 0;  // the fewest bits for the data up to j
  for (uint32_t j = 1; j <= n; ++j) {
    if (j >= 2) {
      uint32_t best = bits + kLiteralBits, step = 1 << 1;
      buckets.best(j, best, step);
      bits = best;
      p.step[j] = step;
    }
    if (j == n) break;
    finder.advance(j);
    if (finder.near.length >= 2) p.nearOffset[j] = uint8_t(finder.near.offset - 1);
    if (finder.far.length >= 2) p.farOffset[j] = uint16_t(finder.far.offset - 1);
    buckets.add(j, bits, finder.near.length, 0);
    buckets.add(j, bits, finder.far.length, 1, finder.near.length);
  }
  p.bits = bits;
  return p;
}

// Turns the steps recorded at their end positions into steps at their start.
void reverseSteps(std::vector<uint32_t>& step) {
  size_t j = step.size() - 1;
  uint32_t s = step[j];
  while (j > 1) {
    const size_t i = j - (s >> 1);
    const uint32_t before = step[i];
    step[i] = s;
    s = before;
    j = i;
  }
}

// Elias gamma of v >= 1: k zero bits, a 1 bit, the k bits below v's top bit.
void gamma(lz::BitWriter& w, uint32_t v) {
  int k = 0;
  while ((v >> (k + 1)) != 0) ++k;
  w.bits(0, k);
  w.bit(1);
  w.bits(v, k);
}

void copy(lz::BitWriter& w, uint32_t length, uint32_t offset) {
  w.bit(1);
  gamma(w, length - 1);
  if (offset <= kNearOffset) {
    w.byte(uint8_t(offset - 1));
    return;
  }
  const uint32_t past = offset - 129;
  w.byte(uint8_t(0x80 | (past & 0x7F)));
  w.bits(past >> 7, 4);
}

}  // namespace

std::vector<uint8_t> zx7Compress(const std::vector<uint8_t>& data) {
  const size_t n = data.size();
  if (n == 0) return {};
  if (n >= (size_t{1} << 28)) throw std::length_error("ZX7: 2^28 bytes or more");
  Parse p = shortestPath(data);
  reverseSteps(p.step);
  lz::BitWriter w;
  w.byte(data[0]);
  for (size_t i = 1; i < n;) {
    const uint32_t length = p.step[i] >> 1;
    if (length == 1) {
      w.bit(0);
      w.byte(data[i]);
    } else {
      copy(w, length, (p.step[i] & 1) ? p.farOffset[i] + 1u : p.nearOffset[i] + 1u);
    }
    i += length;
  }
  w.bit(1);
  w.bits(0, 16);
  w.bit(1);
  std::vector<uint8_t> out = w.take();
  if (out.size() != 1 + (size_t{p.bits} + kEndBits + 7) / 8)
    throw std::logic_error("ZX7: the stream is not the size its parse promised");
  return out;
}
