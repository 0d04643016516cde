// How both LZ formats' loaders read a stream: whole bytes where a value needs
// one, and flag bits from bit bytes of 8 (top bit first), the next bit byte
// fetched at the moment a flag is needed and the last one is used up. Shared
// by the ZX7 and aPLib decoders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "load_error.hpp"

namespace smsdecode {

// Reads a stream as the loader does; a stream the loader would not read
// right throws LoadError at the byte where it goes wrong (the stream's
// length when it is cut short).
class LzReader {
 public:
  explicit LzReader(const std::vector<uint8_t>& stream) : stream_(stream) {}

  uint8_t byte() {
    if (at_ >= stream_.size()) throw LoadError(at_, "the stream is cut short");
    last_ = at_;
    return stream_[at_++];
  }

  unsigned bit() {
    if (left_ == 0) {
      bits_ = byte();
      bitsAt_ = last_;
      left_ = 8;
    }
    --left_;
    return (bits_ >> left_) & 1;
  }

  // Bytes read so far.
  size_t consumed() const { return at_; }
  // The offset of the last byte read (a whole byte or a bit byte).
  size_t lastByte() const { return last_; }
  // The offset of the bit byte that the last flag came from.
  size_t bitByte() const { return bitsAt_; }

 private:
  const std::vector<uint8_t>& stream_;
  size_t at_ = 0, last_ = 0, bitsAt_ = 0;
  uint8_t bits_ = 0;
  int left_ = 0;
};

}  // namespace smsdecode
