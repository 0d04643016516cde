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
#include <cstring>
#include <vector>

namespace lz {

class ChainIndex {
 public:
  // keyBytes 2 (an exact key) or 3 (hashed: a visited position may differ
  // in those bytes, and the caller compares). window: the farthest offset,
  // at most 65535.
  ChainIndex(const std::vector<uint8_t>& data, int keyBytes, size_t window);

  // Adds position p; needs p + keyBytes <= data.size(). Positions go in in
  // order. (In the header, to be inlined: it runs at every position.)
  void insert(size_t p) {
    const uint32_t k = key(p);
    const int32_t h = head_[k];
    Links l{distance(p, h), 0};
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

  // Asks the processor ahead of time for what the walk from i reads: the
  // chain heads of a later position, the first links of a nearer one (the
  // tables are larger than its caches). Called at each position in turn.
  void prefetch(size_t i) const {
    if (i + 4 + size_t(keyBytes_) <= data_.size()) __builtin_prefetch(&head_[key(i + 4)]);
    if (i + 2 + size_t(keyBytes_) <= data_.size()) {
      const int32_t p = head_[key(i + 2)];
      if (p >= 0) __builtin_prefetch(&links_[size_t(p) & mask_]);
    }
  }

  // Calls visit(p) for every position p added so far within the window back
  // from i that shares its key, copies that go on from i - 1 included.
  // Nearest first; stops when visit returns false.
  template <typename Visit>
  void forEach(size_t i, Visit visit) const {
    const int32_t head = head_[key(i)];
    if (head < 0) return;
    for (size_t p = size_t(head); i - p <= window_;) {
      if (!visit(p)) return;
      const uint16_t back = links_[p & mask_].prev;
      if (back == 0 || back > p) return;
      p -= back;
    }
  }

  // Calls visit(p) for the positions p added so far within the window back
  // from i (i >= 1, i + keyBytes <= data.size()) that share its key and do
  // not go on a copy from i - 1: p = 0, or data[p - 1] != data[i - 1].
  // Nearest first; stops when visit returns false.
  template <typename Visit>
  void forEachStart(size_t i, Visit visit) const {
    const uint8_t before = data_[i - 1];
    const int32_t head = head_[key(i)];
    if (head < 0) return;
    size_t p = size_t(head);
    while (i - p <= window_) {
      const Links& l = links_[p & mask_];
      uint16_t back = l.prev;
      if (p > 0 && data_[p - 1] == before) {
        back = l.skip;
      } else if (!visit(p)) {
        return;
      }
      if (back == 0 || back > p) return;
      p -= back;
    }
  }

 private:
  // Distances back to the previous entry of the chain and to the first one
  // past the entries with the same byte before; 0: none.
  struct Links {
    uint16_t prev, skip;
  };

  // How far back from `from` the chain entry `to` lies (-1: none); 0 when
  // none or beyond the window.
  uint16_t distance(size_t from, int64_t to) const {
    return to >= 0 && from - size_t(to) <= window_ ? uint16_t(from - size_t(to)) : 0;
  }

  uint32_t key(size_t p) const {
    if (keyBytes_ == 2) {  // the two bytes as they lie in memory: any order serves as an exact key
      uint16_t two;
      std::memcpy(&two, data_.data() + p, 2);
      return two;
    }
    const uint32_t three = uint32_t(data_[p]) << 16 | uint32_t(data_[p + 1]) << 8 | data_[p + 2];
    return (three * 2654435761u) >> 16;
  }

  const std::vector<uint8_t>& data_;
  int keyBytes_;
  size_t window_, mask_;
  std::vector<int32_t> head_;
  std::vector<Links> links_;
};

}  // namespace lz
