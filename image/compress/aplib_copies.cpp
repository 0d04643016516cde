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
  for (size_t k = data.size(); k-- > 0;)
    runs_[k] = k + 1 < data.size() && data[k + 1] == data[k] ? uint8_t(runs_[k + 1] < 255 ? runs_[k + 1] + 1 : 255) : 1;
}

void CopyFinder::advance(size_t i, bool look) {
  const size_t n = data_.size();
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
  near_.prefetch(i);
  far_.prefetch(i);
  if (!look) {
    if (i + 2 <= n) near_.insert(i - 1);
    if (i + 3 <= n) far_.insert(i - 1);
    return;
  }
  if (i + 2 <= n) {
    near_.insert(i - 1);
    near_.forEachStart(i, [&](size_t p) {
      offer(i, p, false);
      return true;
    });
  }
  if (i + 3 <= n) {
    far_.insert(i - 1);
    far_.forEachStart(i, [&](size_t p) {
      if (i - p > nearWindow_) offer(i, p, true);
      return true;
    });
  }
  if (startCount_) merge();
}

// The copy from p to i (verify: the chain's key was hashed, so its bytes
// may differ).
void CopyFinder::offer(size_t i, size_t p, bool verify) {
  if (!verify && (data_[i] != data_[p] || data_[i + 1] != data_[p + 1])) return;
  const size_t length = agreement(i, p);
  if (length < (verify ? 3u : 2u)) return;
  const Copy c{uint32_t(i - p), uint32_t(length), true, {}};
  if (startCount_ < kMostStarts) starts_[startCount_++] = c;
  else if (c.length > starts_[kMostStarts - 1].length) starts_[kMostStarts - 1] = c;  // the longest stays
  if (length > longest_) longest_ = uint32_t(length);
}

// How far the bytes from p and from i agree, a run of equal bytes at a
// time: where two runs of the same byte but of different lengths meet, the
// agreement ends with the shorter (so a copy along a long run costs a step
// per 255 bytes, not one per byte).
size_t CopyFinder::agreement(size_t i, size_t p) const {
  const size_t n = data_.size();
  size_t length = 0;
  while (i + length < n && data_[i + length] == data_[p + length]) {
    const unsigned a = runs_[i + length], b = runs_[p + length];
    length += a < b ? a : b;
    if (a != b && (a < 255 || b < 255)) break;
  }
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
