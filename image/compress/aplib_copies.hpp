// The copies the aPLib parser chooses from at each position: for every
// length, the nearest offset that copies that many bytes (a list of offsets
// rising with lengths rising), carried over from the position before and
// completed with the copies that start here. Two chains find those: an exact
// 2-byte key up to 1279 back (the only offsets where 2-byte copies pay) and
// a hashed 3-byte key up to the farthest offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lz_chain.hpp"

namespace aplib {

struct Copy {
  uint32_t offset, length;  // length: as far as the bytes agree, to the data's end
  bool fresh;               // it starts at this position (the bytes before differ)
};

class CopyFrontier {
 public:
  CopyFrontier(const std::vector<uint8_t>& data, uint32_t farthest);

  // Positions 1, 2, ... in order, none left out.
  void advance(size_t i);

  // Offsets rising, lengths rising, every length at least 2.
  const std::vector<Copy>& copies() const { return copies_; }

  // Every offset that agrees here (its copy started here or before),
  // nearest first, whether or not it made the list above: lengths of at
  // least 2 (at least 3 when it started beyond 1279 back). Up to kMostLive
  // of them, the nearest.
  const std::vector<Copy>& live() const { return live_; }

 private:
  void offer(size_t i, size_t p, bool verify);
  void keep(const Copy& c);
  void mergeStarts();

  const std::vector<uint8_t>& data_;
  uint32_t nearWindow_;
  lz::ChainIndex near_, far_;
  std::vector<Copy> copies_, live_, starts_, spare_;
};

}  // namespace aplib
