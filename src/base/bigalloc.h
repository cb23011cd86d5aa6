// Allocator of the large tables. Blocks of 2 MiB and more are mapped directly and,
// where the system allows, backed by 2 MiB pages: a table of a few hundred MB then
// costs a few hundred page faults to fill instead of tens of thousands, and the
// scans' random reads over it miss the address cache less often. (On a virtual
// machine a page fault can cost several times the zeroing of a 4 KB page, so even a
// table of a few MB fills faster in large pages; its last page may hold less than
// 2 MiB of it.) Blocks from 64 KB up to 2 MiB are carved from shared slabs in large
// pages (store/slab.h), so the many tables of a few hundred KB fill in large pages
// too without each wasting most of one.
//
// Every block comes zero-filled, so a new element is left as it is (zero) instead of
// being written: a table sized for more records than the input holds takes memory
// only for the parts written. A table made with this allocator is created once at
// its size (never shrunk and grown again), as every table of the store is.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/slab.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tav {

template <class T>
struct BigAlloc {
  // Plain numbers, or records of them without initializers, whose value-initialized
  // form is all zero bytes, as a block comes.
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>,
                "tables of plain numbers only");
  using value_type = T;
  static constexpr size_t kBig = size_t{2} << 20;
  static constexpr size_t kPage = size_t{2} << 20;

  BigAlloc() = default;
  template <class U>
  BigAlloc(const BigAlloc<U>&) noexcept {}

  T* allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kBig) {
      void* p = ::mmap(nullptr, round(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                       -1, 0);
      if (p == MAP_FAILED) throw std::bad_alloc();
      ::madvise(p, round(bytes), MADV_HUGEPAGE);  // a hint: without it the table still works
      return static_cast<T*>(p);
    }
#endif
    if (bytes >= kSlabMin) {
      if (void* p = slab_block(bytes)) return static_cast<T*>(p);
    }
    // calloc leaves fresh pages from the system as they come (zero) instead of
    // writing them.
    void* p = std::calloc(bytes > 0 ? bytes : 1, 1);
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) noexcept {
    const size_t bytes = n * sizeof(T);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kBig) {
      ::munmap(p, round(bytes));
      return;
    }
#endif
    if (bytes >= kSlabMin && slab_free(p, bytes)) return;
    std::free(p);
  }
  static size_t round(size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }

  // A new element without a value stays as allocated: zero.
  template <class U>
  void construct(U*) noexcept {}
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }

  template <class U>
  bool operator==(const BigAlloc<U>&) const noexcept {
    return true;
  }
};

// A table of the store: created once at its size, zero-filled, in large pages where
// the system gives them.
template <class T>
using Table = std::vector<T, BigAlloc<T>>;

// Makes `t` a new table of n zeros without writing them: its pages are mapped when
// its entries are first written.
template <class T>
void fresh_zeros(std::vector<T, BigAlloc<T>>& t, size_t n) {
  std::vector<T, BigAlloc<T>>(n).swap(t);
}

}  // namespace tav
