// An allocator for large arrays that are read at random, such as the nodes
// of search trees: on Linux it asks for transparent huge pages, so that a
// walk through them misses the address translation cache less often.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace geode {

template<class T> struct HugePageAllocator {
  using value_type = T;
  static constexpr std::size_t huge_page = std::size_t(2) << 20;

  HugePageAllocator() = default;
  template<class U> HugePageAllocator(const HugePageAllocator<U>&) {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < huge_page) return static_cast<T*>(::operator new(bytes, std::align_val_t(alignof(T))));
    // Whole huge pages, aligned to them, so the kernel can back them so.
    void* p = std::aligned_alloc(huge_page, (bytes + huge_page - 1) / huge_page * huge_page);
    if (!p) throw std::bad_alloc();
#ifdef __linux__
    madvise(p, (bytes + huge_page - 1) / huge_page * huge_page, MADV_HUGEPAGE);
#endif
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) {
    if (n * sizeof(T) < huge_page) ::operator delete(p, std::align_val_t(alignof(T)));
    else std::free(p);
  }

  template<class U> bool operator==(const HugePageAllocator<U>&) const { return true; }
  template<class U> bool operator!=(const HugePageAllocator<U>&) const { return false; }
};

}  // namespace geode
