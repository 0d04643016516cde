// The copies the aPLib parser chooses from at each position: every offset
// that agrees there (nearest first), with how far it agrees, carried over
// from the position before and completed with the copies that start here.
// Two chains find the new ones: an exact 2-byte key up to 1279 back (the only
// offsets where 2-byte copies pay) and a hashed 3-byte key up to the
// farthest offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lz_chain.hpp"

namespace aplib {

// What the parser keeps about a copy's run (the stretch where its offset
// agrees) while the run lasts; the finder only carries it along.
struct RunNote {
  int32_t anchor = 0;
  uint32_t cost = 0xFFFFFFFF;
  uint32_t link = 0;
  uint16_t offset = 0, length = 0;
};

struct Copy {
  uint32_t offset, length;  // length: as far as the bytes agree, to the data's end
  bool fresh;               // it starts at this position (the bytes before differ)
  RunNote note;
};

class CopyFinder {
 public:
  // New copies taken at one position: the nearest, and the longest of those
  // beyond (zeros, say, start one from every earlier pair of zero bytes).
  static constexpr size_t kMostStarts = 256;
  // Offsets agreeing at once (zeros, say, again): the nearest, and the longest.
  static constexpr size_t kMostLive = 256;

  CopyFinder(const std::vector<uint8_t>& data, uint32_t farthest);

  // Positions 1, 2, ... in order, none left out.
  void advance(size_t i);

  // Inside a copy taken whole, instead of advance: the chains take the
  // position, the offsets agreeing go on, and no new copy joins them. Returns
  // how far the farthest copy starting at i agrees (0: none). The next call
  // of advance, or rebuild, finds every offset agreeing there.
  uint32_t pass(size_t i);

  // At the position just passed: every offset agreeing there (not only
  // those starting there) joins the list, as fresh ones.
  void rebuild(size_t i);

  // Offsets rising; lengths of at least 2 (at least 3 when the copy started
  // beyond 1279 back). Up to kMostLive of them: the nearest, and the longest.
  Copy* begin() { return live_; }
  Copy* end() { return live_ + liveCount_; }
  size_t size() const { return liveCount_; }

  // The longest length among them (0: none).
  uint32_t longest() const { return longest_; }

 private:
  // The copy from p to i (verify: the chain's key was hashed, so its bytes
  // may differ; most far ones do). Inlined: most offers end at the test.
  void offer(size_t i, size_t p, bool verify) {
    const size_t length = agreement(i, p);
    if (length >= (verify ? 3u : 2u)) keep(uint32_t(i - p), uint32_t(length));  // else shorter than the key
  }
  void keep(uint32_t offset, uint32_t length);
  void shift();
  void insert(size_t i);
  // How far the bytes from p and from i agree (to the data's end). Most
  // copies end within 8 bytes: those are told here, inlined (a run of 8
  // equal bytes or more agrees over the first 8 anyway).
  size_t agreement(size_t i, size_t p) const {
    if (i + 8 <= data_.size()) {
      uint64_t x, y;
      std::memcpy(&x, data_.data() + i, 8);
      std::memcpy(&y, data_.data() + p, 8);
      if (x != y) return firstDiffering(x ^ y);
    }
    return longAgreement(i, p);
  }
  size_t longAgreement(size_t i, size_t p) const;

  // Of 8 bytes loaded as a word, the first (in memory) that is not 0 in x.
  static size_t firstDiffering(uint64_t x) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return size_t(__builtin_clzll(x)) / 8;
#else
    return size_t(__builtin_ctzll(x)) / 8;
#endif
  }
  size_t runLeft(size_t at) const;
  void merge();
  void trim();

  const std::vector<uint8_t>& data_;
  uint32_t nearWindow_;
  lz::ChainIndex near_, far_;
  std::vector<uint8_t> runs_;  // how many equal bytes start at each position, up to 255
  std::vector<uint32_t> longRuns_;  // runs of 255 bytes or more: start, end (one past), in order
  Copy live_[kMostLive + kMostStarts];
  Copy starts_[kMostStarts];
  size_t liveCount_ = 0, startCount_ = 0;
  uint32_t longest_ = 0;
  bool passed_ = false;  // positions went by through pass()
};

}  // namespace aplib
