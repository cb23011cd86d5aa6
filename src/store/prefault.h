// Mapping a new table's pages on a helper thread while a loop fills it from its
// start: the helper maps from the end backwards, so the two meet in the middle and
// the kernel's work for fresh pages runs beside the filling instead of inside it.
// Only the page tables change; no byte of the table is written by the helper.
#pragma once

#include <atomic>
#include <cstddef>
#include <future>

namespace tav {

class Prefault {
 public:
  Prefault() = default;
  Prefault(const Prefault&) = delete;
  Prefault& operator=(const Prefault&) = delete;
  // Starts mapping [p, p + bytes) (nothing where the system cannot).
  void start(void* p, size_t bytes);
  // Tells the helper the filling has reached p: it stops there. Cheap enough to
  // call for every record.
  void reached(const void* p) { front_.store(reinterpret_cast<uintptr_t>(p), std::memory_order_relaxed); }
  // Stops the helper and waits for it.
  ~Prefault();

 private:
  std::atomic<uintptr_t> front_{0};
  std::atomic<bool> stop_{false};
  std::future<void> done_;
};

}  // namespace tav
