#include "store/prefault.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tav {

void Prefault::start(void* p, size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  constexpr uintptr_t kStep = uintptr_t{2} << 20;
  constexpr uintptr_t kPage = 4096;
  const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + kPage - 1) & ~(kPage - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kPage - 1);
  if (to <= from || to - from < 2 * kStep) return;
  front_.store(from, std::memory_order_relaxed);
  try {
    done_ = std::async(std::launch::async, [this, from, to] {
      for (uintptr_t end = to; end > from;) {
        const uintptr_t begin = end - from > kStep ? end - kStep : from;
        // Stops where the filling has come (a page or two before it, as it moves on),
        // when told to, and at the first refusal (an older kernel, or no memory left:
        // the filling then maps its own pages and reports what it must).
        if (stop_.load(std::memory_order_relaxed) || begin <= front_.load(std::memory_order_relaxed) + kStep) return;
        if (::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) != 0) return;
        end = begin;
      }
    });
  } catch (...) {  // no thread for it: the filling maps its own pages
  }
#else
  (void)p;
  (void)bytes;
#endif
}

Prefault::~Prefault() {
  stop_.store(true, std::memory_order_relaxed);
  if (done_.valid()) done_.wait();
}

}  // namespace tav
