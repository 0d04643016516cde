// Growing a byte buffer without zero-filling it.
#include <algorithm>
#include <cstring>

#include "tunepress.hpp"

void grow_buffer(byte_buffer& buffer, std::size_t& size, std::size_t kept, std::size_t needed) {
  if (needed <= size) return;
  std::size_t new_size = std::max(needed, size * 2);
  byte_buffer grown(new unsigned char[new_size]);
  if (kept != 0) std::memcpy(grown.get(), buffer.get(), kept);
  buffer.swap(grown);
  size = new_size;
}
