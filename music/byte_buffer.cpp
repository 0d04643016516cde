// Growing a byte buffer without zero-filling it.
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "tunepress.hpp"

namespace {

// Asks the kernel to back the 2 MiB-aligned middle of a large buffer with
// huge pages: a 16 MiB tune then costs a few page faults, not thousands.
// Only a hint; nothing depends on it being taken.
void advise_huge_pages(unsigned char* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t huge_page = std::uintptr_t{1} << 21;
  auto first = (reinterpret_cast<std::uintptr_t>(data) + huge_page - 1) & ~(huge_page - 1);
  auto last = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(huge_page - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace

void grow_buffer(sized_buffer& buffer, std::size_t kept, std::size_t needed) {
  if (needed <= buffer.size) return;
  std::size_t new_size = std::max(needed, buffer.size * 2);
  byte_buffer grown(new unsigned char[new_size]);
  advise_huge_pages(grown.get(), new_size);
  if (kept != 0) std::memcpy(grown.get(), buffer.data.get(), kept);
  buffer.data.swap(grown);
  buffer.size = new_size;
}
