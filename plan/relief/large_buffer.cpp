/*
 * Asks the kernel for huge pages over the whole 2 MiB blocks inside a buffer.
 */
#include "relief/large_buffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace qvd::CT_Geometry {

void adviseHugePages(const void* data, size_t bytes) {
  constexpr uintptr_t kHugePage = uintptr_t(1) << 21;
  // Only the whole huge pages inside the buffer.
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  // Rounded down while begin is rounded up, so a buffer without an aligned block makes no call.
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHugePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace qvd::CT_Geometry
