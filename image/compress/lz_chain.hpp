// Finding copies for the LZ parsers: for a position, the earlier positions
// within a window whose next few bytes are the same, nearest first.
//
// Only copies that start at a position are reported, not those that go on
// from the position before (same offset, the byte before equal too): a
// parser that carries its copies over from one position to the next (a
// copy of length L at i - 1 is one of L - 1 at i) needs no others, and a long
// run of one byte or one pattern then costs a single step, not one per
// earlier position in the window. Each chain link has a second link past the
// entries whose byte before is the same as its own, which the walk takes
// when that byte is also the byte before the position asked about.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lz {

class ChainIndex {
 public:
  // keyBytes 2 (an exact key) or 3 (hashed: a visited position may differ
  // in those bytes, and the caller compares). window: the farthest offset.
  ChainIndex(const std::vector<uint8_t>& data, int keyBytes, size_t window);

  // Adds position p; needs p + keyBytes <= data.size(). Positions go in in order.
  void insert(size_t p);

  // Calls visit(p) for the positions p added so far within the window back
  // from i (i >= 1, i + keyBytes <= data.size()) that share its key and do
  // not go on a copy from i - 1: p = 0, or data[p - 1] != data[i - 1].
  // Nearest first; stops when visit returns false.
  template <typename Visit>
  void forEachStart(size_t i, Visit visit) const {
    const uint8_t before = data_[i - 1];
    int64_t p = head_[key(i)];
    while (p >= 0 && i - size_t(p) <= window_) {
      if (p > 0 && data_[p - 1] == before) {
        p = skip_[p & mask_];
        continue;
      }
      if (!visit(size_t(p))) return;
      p = prev_[p & mask_];
    }
  }

 private:
  uint32_t key(size_t p) const;

  const std::vector<uint8_t>& data_;
  int keyBytes_;
  size_t window_, mask_;
  std::vector<int32_t> head_, prev_, skip_;
};

}  // namespace lz
