// Sizes of the tables created at run time. Element counts come from counts and
// maxima of the inputs; they are formed in 64 bits with overflow checks and the
// bytes of a group of tables are compared with the machine's memory before any of
// them is created (every table lives until the process ends, so the groups add
// up), and an absurd count ends the run with a message naming the tables (status
// kExitMemory) instead of an overflowed size or a failed allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tav {

// Adds up the bytes of a group of tables before they are created.
class TablePlan {
 public:
  explicit TablePlan(std::string_view what) : what_(what) {}
  // A table of a * b elements of `elem` bytes; returns its element count (0 after
  // an overflow, which check() reports).
  size_t add(uint64_t a, uint64_t b, size_t elem);
  // Ends the run with kExitMemory when a count overflowed or the group needs more
  // memory than the tables created so far leave; otherwise counts it as used.
  void claim() const;
  uint64_t bytes() const { return bytes_; }

 private:
  std::string what_;
  uint64_t bytes_ = 0;
  bool overflow_ = false;
};

// The check of claim() for a group named `what` of `bytes` (overflow: a count did
// not fit): counts it as used, or ends the run with kExitMemory.
void claim_group(std::string_view what, uint64_t bytes, bool overflow);

// Ends the run with kExitMemory: " tavrel: not enough memory for the <what>".
[[noreturn]] void out_of_memory(std::string_view what);

// Memory the tables may use: the machine's memory and swap, or the limit set here
// (a test harness sets a small one; 0 restores the machine's). Setting it also
// forgets the tables claimed so far.
uint64_t table_memory_limit();
void set_table_memory_limit(uint64_t bytes);

}  // namespace tav
