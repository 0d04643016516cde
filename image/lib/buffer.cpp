// Pixel and pattern buffers in huge pages where the system allows.
#include "buffer.hpp"

#include <sys/mman.h>

namespace smsimage {
namespace {

constexpr uintptr_t hugePage = uintptr_t{2} << 20;

void adviseHugePages(uint8_t* start, size_t size) {
#ifdef MADV_HUGEPAGE
  const uintptr_t first = (reinterpret_cast<uintptr_t>(start) + hugePage - 1) &
                          ~(hugePage - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(start) + size;
  if (end > first && end - first >= hugePage) {
    // Only advice: when the system says no, small pages do the same work.
    madvise(reinterpret_cast<void*>(first), (end - first) & ~(hugePage - 1),
            MADV_HUGEPAGE);
  }
#else
  (void)start;
  (void)size;
#endif
}

}  // namespace

void makeBuffer(std::vector<uint8_t>& buffer, size_t size) {
  buffer.clear();
  buffer.shrink_to_fit();
  buffer.reserve(size);  // nothing touched yet
  adviseHugePages(buffer.data(), size);
  buffer.assign(size, 0);
}

}  // namespace smsimage
