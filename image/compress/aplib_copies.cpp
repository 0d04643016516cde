#include "aplib_copies.hpp"

namespace aplib {

namespace {

constexpr uint32_t kNearWindow = 1279;
// Beyond this many offsets the shortest ones go: a guard against data made
// to keep dozens, never reached by real tiles and maps.
constexpr size_t kMostCopies = 32;
// The same for the offsets that agree at a position (zeros, say, where every
// earlier pair of zero bytes starts a copy): the nearest are kept.
constexpr size_t kMostLive = 256;

}  // namespace

CopyFrontier::CopyFrontier(const std::vector<uint8_t>& data, uint32_t farthest)
    : data_(data),
      nearWindow_(farthest < kNearWindow ? farthest : kNearWindow),
      near_(data, 2, nearWindow_),
      far_(data, 3, farthest) {}

void CopyFrontier::advance(size_t i) {
  const size_t n = data_.size();
  size_t gone = 0;
  for (Copy& c : copies_) {
    --c.length;
    c.fresh = false;
    gone += c.length < 2;  // the shortest are first
  }
  copies_.erase(copies_.begin(), copies_.begin() + long(gone));
  size_t kept = 0;
  for (Copy& c : live_)
    if (--c.length >= 2) c.fresh = false, live_[kept++] = c;
  live_.resize(kept);
  starts_.clear();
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
  mergeStarts();
}

// The new starts join the offsets that go on, in offset order.
void CopyFrontier::mergeStarts() {
  if (starts_.empty()) return;
  std::vector<Copy>& merged = spare_;
  merged.clear();
  size_t a = 0, b = 0;
  while ((a < live_.size() || b < starts_.size()) && merged.size() < kMostLive) {
    if (b >= starts_.size() || (a < live_.size() && live_[a].offset < starts_[b].offset)) merged.push_back(live_[a++]);
    else merged.push_back(starts_[b++]);
  }
  live_.swap(merged);
}

// The copy from p to i (verify: the chain's key was hashed, so its bytes
// may differ).
void CopyFrontier::offer(size_t i, size_t p, bool verify) {
  const size_t n = data_.size();
  uint32_t length = verify ? 0 : 2;
  while (i + length < n && data_[i + length] == data_[p + length]) ++length;
  if (length < (verify ? 3u : 2u)) return;
  const Copy c{uint32_t(i - p), length, true};
  starts_.push_back(c);
  keep(c);
}

// A copy joins the list when no nearer offset copies as much; it pushes out
// the farther ones that copy no more.
void CopyFrontier::keep(const Copy& c) {
  size_t at = 0;
  while (at < copies_.size() && copies_[at].offset < c.offset) ++at;
  if (at > 0 && copies_[at - 1].length >= c.length) return;
  size_t end = at;
  while (end < copies_.size() && copies_[end].length <= c.length) ++end;
  copies_.erase(copies_.begin() + long(at), copies_.begin() + long(end));
  copies_.insert(copies_.begin() + long(at), c);
  if (copies_.size() > kMostCopies) copies_.erase(copies_.begin());
}

}  // namespace aplib
