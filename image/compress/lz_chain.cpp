#include "lz_chain.hpp"

namespace lz {

namespace {

size_t ringSize(size_t window, size_t n) {
  size_t size = 16;
  while (size <= window && size < n) size *= 2;
  return size;
}

}  // namespace

ChainIndex::ChainIndex(const std::vector<uint8_t>& data, int keyBytes, size_t window)
    : data_(data),
      keyBytes_(keyBytes),
      window_(window),
      mask_(ringSize(window, data.size()) - 1),
      head_(size_t{1} << 16, -1),
      prev_(mask_ + 1, -1),
      skip_(mask_ + 1, -1) {}

uint32_t ChainIndex::key(size_t p) const {
  if (keyBytes_ == 2) return uint32_t(data_[p]) | uint32_t(data_[p + 1]) << 8;
  const uint32_t three = uint32_t(data_[p]) << 16 | uint32_t(data_[p + 1]) << 8 | data_[p + 2];
  return (three * 2654435761u) >> 16;
}

void ChainIndex::insert(size_t p) {
  const uint32_t k = key(p);
  const int32_t h = head_[k];
  int32_t skip = h;
  // The link past h's block is still in the ring while h is in the window.
  if (h >= 1 && p >= 1 && p - size_t(h) <= window_ && data_[h - 1] == data_[p - 1])
    skip = skip_[h & mask_];
  prev_[p & mask_] = h;
  skip_[p & mask_] = skip;
  head_[k] = int32_t(p);
}

}  // namespace lz
