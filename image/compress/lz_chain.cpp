#include "lz_chain.hpp"

namespace lz {

namespace {

size_t ringSize(size_t window, size_t n) {
  size_t size = 16;
  while (size <= window && size < n) size *= 2;
  return size;
}

uint16_t distance(size_t from, int64_t to, size_t window) {
  return to >= 0 && from - size_t(to) <= window ? uint16_t(from - size_t(to)) : 0;
}

}  // namespace

ChainIndex::ChainIndex(const std::vector<uint8_t>& data, int keyBytes, size_t window)
    : data_(data),
      keyBytes_(keyBytes),
      window_(window),
      mask_(ringSize(window, data.size()) - 1),
      head_(size_t{1} << 16, -1),
      links_(mask_ + 1, Links{0, 0}) {}

void ChainIndex::insert(size_t p) {
  const uint32_t k = key(p);
  const int32_t h = head_[k];
  Links l{distance(p, h, window_), 0};
  l.skip = l.prev;
  // The link past h's block: h's own, while h is in the window (its ring
  // slot still holds it).
  if (l.prev && h >= 1 && p >= 1 && data_[size_t(h) - 1] == data_[p - 1]) {
    const uint16_t past = links_[size_t(h) & mask_].skip;
    l.skip = past && size_t(l.prev) + past <= window_ ? uint16_t(l.prev + past) : 0;
  }
  links_[p & mask_] = l;
  head_[k] = int32_t(p);
}

}  // namespace lz
