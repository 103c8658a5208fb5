// An allocator for the large index arrays: a block of 2 MiB or more is mapped on its own and
// advised to use transparent huge pages, so filling it at start costs one page fault per 2 MiB
// rather than one per 4 KiB (the first touch of fresh memory was a good half of Opendata's time
// on a large shop). Smaller blocks come from the usual heap.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>

namespace kv::store {

inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

template <typename T>
struct HugePageAllocator {
  using value_type = T;

  HugePageAllocator() = default;
  template <typename U>
  HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kHugePage) return static_cast<T*>(::operator new(bytes));
    void* p =
        ::mmap(nullptr, Mapped(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    ::madvise(p, Mapped(bytes), MADV_HUGEPAGE);  // advice only: without it, plain pages
    return static_cast<T*>(p);
  }

  void deallocate(T* p, std::size_t n) noexcept {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kHugePage)
      ::operator delete(p);
    else
      ::munmap(p, Mapped(bytes));
  }

  friend bool operator==(const HugePageAllocator&, const HugePageAllocator&) { return true; }

 private:
  static std::size_t Mapped(std::size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
  }
};

}  // namespace kv::store
