// Allocator of the large tables. Blocks of 4 MiB and more are mapped directly and,
// where the system allows, backed by 2 MiB pages: a table of a few hundred MB then
// costs a few hundred page faults to fill instead of tens of thousands, and the
// scans' random reads over it miss the address cache less often.
#pragma once

#include <cstddef>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tav {

template <class T>
struct BigAlloc {
  using value_type = T;
  static constexpr size_t kBig = size_t{4} << 20;
  static constexpr size_t kPage = size_t{2} << 20;

  BigAlloc() = default;
  template <class U>
  BigAlloc(const BigAlloc<U>&) noexcept {}

  T* allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kBig) {
      void* p = ::mmap(nullptr, round(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) throw std::bad_alloc();
      ::madvise(p, round(bytes), MADV_HUGEPAGE);  // a hint: without it the table still works
      return static_cast<T*>(p);
    }
#endif
    return static_cast<T*>(::operator new(bytes));
  }
  void deallocate(T* p, size_t n) noexcept {
    const size_t bytes = n * sizeof(T);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kBig) {
      ::munmap(p, round(bytes));
      return;
    }
#endif
    ::operator delete(p);
  }
  static size_t round(size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }

  template <class U>
  bool operator==(const BigAlloc<U>&) const noexcept {
    return true;
  }
};

}  // namespace tav
