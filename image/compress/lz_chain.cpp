/*
 * Sets up the chain index's tables, with -1 marking a key without positions.
 */
#include "lz_chain.hpp"

namespace lz {

namespace {

size_t ringSize(size_t window, size_t n) {
  // A power of two, so position & mask_ picks the slot.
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
      links_(mask_ + 1, Links{0, 0}) {}

}  // namespace lz
