#include "aplib_copies.hpp"

namespace aplib {

namespace {

constexpr uint32_t kNearWindow = 1279;

}  // namespace

CopyFinder::CopyFinder(const std::vector<uint8_t>& data, uint32_t farthest)
    : data_(data),
      nearWindow_(farthest < kNearWindow ? farthest : kNearWindow),
      near_(data, 2, nearWindow_),
      far_(data, 3, farthest),
      runs_(data.size()) {
  const size_t n = data.size();
  for (size_t k = 0; k < n;) {  // a run of equal bytes at a time
    size_t end = k + 1;
    while (end < n && data[end] == data[k]) ++end;
    if (end - k >= 255) longRuns_.insert(longRuns_.end(), {uint32_t(k), uint32_t(end)});
    for (; k < end; ++k) runs_[k] = uint8_t(end - k < 255 ? end - k : 255);
  }
}

// How many equal bytes start at `at` (runs_ says 255 for 255 or more: the
// run's end is then looked up).
size_t CopyFinder::runLeft(size_t at) const {
  if (runs_[at] < 255) return runs_[at];
  size_t lo = 0, hi = longRuns_.size() / 2;  // the last run starting at or before `at`
  while (hi - lo > 1) {
    const size_t mid = (lo + hi) / 2;
    if (longRuns_[2 * mid] <= at) lo = mid;
    else hi = mid;
  }
  return longRuns_[2 * lo + 1] - at;
}

// The offsets agreeing at the position before agree one byte less here.
void CopyFinder::shift() {
  size_t kept = 0;
  longest_ = 0;
  for (size_t k = 0; k < liveCount_; ++k) {
    Copy& c = live_[k];
    if (--c.length < 2) continue;
    c.fresh = false;
    if (c.length > longest_) longest_ = c.length;
    if (kept != k) live_[kept] = c;
    ++kept;
  }
  liveCount_ = kept;
  startCount_ = 0;
}

void CopyFinder::insert(size_t i) {
  near_.prefetch(i);
  far_.prefetch(i);
  if (i + 2 <= data_.size()) near_.insert(i - 1);
  if (i + 3 <= data_.size()) far_.insert(i - 1);
}

void CopyFinder::advance(size_t i) {
  const size_t n = data_.size();
  shift();
  insert(i);
  if (passed_) return rebuild(i);
  if (i + 2 <= n)
    near_.forEachStart(i, [&](size_t p) {
      offer(i, p, false);
      return true;
    });
  if (i + 3 <= n)
    far_.forEachStart(i, [&](size_t p) {
      if (i - p > nearWindow_) offer(i, p, true);
      return true;
    });
  if (startCount_) merge();
}

uint32_t CopyFinder::pass(size_t i) {
  const size_t n = data_.size();
  shift();
  insert(i);
  passed_ = true;
  size_t farthest = 0;
  auto probe = [&](size_t p) {
    const size_t length = agreement(i, p);
    if (length > farthest) farthest = length;
    return true;
  };
  if (i + 2 <= n) near_.forEachStart(i, probe);
  if (i + 3 <= n) far_.forEachStart(i, [&](size_t p) { return i - p <= nearWindow_ || probe(p); });
  return uint32_t(farthest);
}

// Every offset agreeing at i that the list does not hold (the walk takes
// each chain entry, not only the copies starting at i), as fresh ones.
void CopyFinder::rebuild(size_t i) {
  const size_t n = data_.size();
  passed_ = false;
  auto add = [&](size_t p, bool verify) {
    for (size_t k = 0; k < liveCount_; ++k)
      if (live_[k].offset == i - p) return true;
    offer(i, p, verify);
    return startCount_ < kMostStarts;
  };
  if (i + 2 <= n) near_.forEach(i, [&](size_t p) { return add(p, false); });
  if (i + 3 <= n) far_.forEach(i, [&](size_t p) { return i - p <= nearWindow_ || add(p, true); });
  if (startCount_) merge();
}

// A new copy joins the starts, unless kMostStarts are there and it is no
// longer than the last.
void CopyFinder::keep(uint32_t offset, uint32_t length) {
  Copy* c = starts_ + startCount_;
  if (startCount_ < kMostStarts) ++startCount_;
  else if (length > starts_[kMostStarts - 1].length) c = starts_ + kMostStarts - 1;  // the longest stays
  else return;
  c->offset = offset;
  c->length = length;
  c->fresh = true;
  c->note = RunNote{};
  if (length > longest_) longest_ = length;
}

// The agreement beyond its first 8 bytes (or near the data's end): 8 bytes
// at a time, and along runs of equal bytes a run at a time: where two runs
// of the same byte but of different lengths meet, the agreement ends with
// the shorter (so a copy along a long run costs a step, not one per byte).
size_t CopyFinder::longAgreement(size_t i, size_t p) const {
  const size_t n = data_.size();
  const uint8_t* d = data_.data();
  size_t length = 0;
  while (i + length + 8 <= n) {
    if (runs_[i + length] >= 8 && runs_[p + length] >= 8) {
      if (d[i + length] != d[p + length]) return length;
      const size_t a = runLeft(i + length), b = runLeft(p + length);
      length += a < b ? a : b;
      if (a != b) return length;
      continue;
    }
    uint64_t x, y;
    std::memcpy(&x, d + i + length, 8);
    std::memcpy(&y, d + p + length, 8);
    if (x != y) return length + firstDiffering(x ^ y);
    length += 8;
  }
  while (i + length < n && d[i + length] == d[p + length]) ++length;
  return length;
}

// The new starts join the offsets that go on, in offset order (both lists
// are: the chains walk nearest first, the near one before the far one),
// merged from the back in place.
void CopyFinder::merge() {
  size_t a = liveCount_, b = startCount_;
  liveCount_ = a + b;
  for (size_t out = a + b; b > 0;) {
    if (a > 0 && live_[a - 1].offset > starts_[b - 1].offset) live_[--out] = live_[--a];
    else live_[--out] = starts_[--b];
  }
  if (liveCount_ > kMostLive) trim();
}

// The farthest go, but for the longest.
void CopyFinder::trim() {
  size_t longest = 0;
  for (size_t k = 1; k < liveCount_; ++k)
    if (live_[k].length > live_[longest].length) longest = k;
  if (longest >= kMostLive) live_[kMostLive - 1] = live_[longest];
  liveCount_ = kMostLive;
}

}  // namespace aplib
