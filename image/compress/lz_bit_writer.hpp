// Writing a stream the way both LZ formats' loaders read it: whole bytes in
// order, and flag bits packed 8 to a bit byte (top bit first). A bit byte
// takes its place at the end of the output when the first bit of its group
// of 8 is written, which is where the loader fetches it: just before the
// whole byte that follows that bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lz {

class BitWriter {
 public:
  void byte(uint8_t b) { out_.push_back(b); }
  void reserve(size_t bytes) { out_.reserve(bytes); }

  void bit(unsigned b) {
    if (left_ == 0) {
      at_ = out_.size();
      out_.push_back(0);
      left_ = 8;
    }
    --left_;
    out_[at_] = static_cast<uint8_t>(out_[at_] | unsigned(b != 0) << left_);  // no branch: the bits are as good as random
  }

  // The low `count` bits of `value`, top first.
  void bits(uint32_t value, int count) {
    for (int k = count - 1; k >= 0; --k) bit((value >> k) & 1);
  }

  std::vector<uint8_t> take() { return std::move(out_); }

 private:
  std::vector<uint8_t> out_;
  size_t at_ = 0;
  int left_ = 0;
};

}  // namespace lz
