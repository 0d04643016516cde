// The distinct sprite patterns, found by hashing: each sprite is one probe
// of an open-addressed table at most half full, so the time grows with the
// number of sprites, however many patterns they make.
#include <algorithm>
#include <cstring>

#include "pattern.hpp"
#include "spritecut.hpp"

namespace spritecut {
namespace {

uint64_t hashOf(const uint8_t* pattern, size_t size) {
  uint64_t h = 0x9E3779B97F4A7C15ULL;
  for (size_t at = 0; at < size; at += 8) {
    uint64_t word;
    std::memcpy(&word, pattern + at, sizeof word);
    h = (h ^ word) * 0xC2B2AE3D27D4EB4FULL;
    h ^= h >> 29;
  }
  return h;
}

// The 4 plane bytes of the frame's row y from column x at `out`; pixels
// outside the frame (a packed sprite running past its edge) are transparent.
void encodeRowAt(const FrameArea& f, int32_t x, int32_t y, uint8_t* out) {
  if (y >= f.height) {
    std::memset(out, 0, 4);
    return;
  }
  const uint8_t* row = smsimage::rowFromTop(*f.image, f.top + y) + f.left;
  if (x + 8 <= f.width) {
    smsimage::encodeRow(row + x, out);
    return;
  }
  uint8_t pixels[8] = {};
  std::copy(row + x, row + f.width, pixels);
  smsimage::encodeRow(pixels, out);
}

}  // namespace

PatternSet::PatternSet(size_t tilesPerSprite)
    : size_(32 * tilesPerSprite), slots_(1024, 0) {}

uint32_t PatternSet::add(const FrameArea& frame, int32_t x, int32_t y) {
  uint8_t pattern[64];
  for (size_t row = 0; row < size_ / 4; ++row) {
    encodeRowAt(frame, x, y + int32_t(row), pattern + 4 * row);
  }
  return insert(pattern, hashOf(pattern, size_));
}

uint32_t PatternSet::insert(const uint8_t* pattern, uint64_t hash) {
  const size_t mask = slots_.size() - 1;
  size_t at = size_t(hash) & mask;
  while (slots_[at] != 0) {
    const uint32_t number = slots_[at] - 1;
    if (std::memcmp(bytes_.data() + number * size_, pattern, size_) == 0) return number;
    at = (at + 1) & mask;
  }
  bytes_.insert(bytes_.end(), pattern, pattern + size_);
  slots_[at] = uint32_t(++count_);
  if (2 * count_ > slots_.size()) grow();
  return uint32_t(count_ - 1);
}

void PatternSet::grow() {
  slots_.assign(2 * slots_.size(), 0);
  const size_t mask = slots_.size() - 1;
  for (size_t number = 0; number < count_; ++number) {
    size_t at = size_t(hashOf(bytes_.data() + number * size_, size_)) & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = uint32_t(number + 1);
  }
}

}  // namespace spritecut
