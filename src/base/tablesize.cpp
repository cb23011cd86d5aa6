/*
 * Checks each group of tables against a memory budget before the group is made. TablePlan::add
 * sums a group's bytes with overflow checks, and claim_group deducts the total from what earlier
 * claims left of the limit, or ends the run with kExitMemory. g_claimed only grows until
 * set_table_memory_limit resets it.
 */
#include "base/tablesize.h"

#include <sys/sysinfo.h>

#include "base/fail.h"

namespace tav {

namespace {

uint64_t g_limit = 0;
uint64_t g_claimed = 0;  // bytes of the groups created so far

uint64_t machine_memory() {
  struct sysinfo si {};
  if (::sysinfo(&si) != 0) return UINT64_MAX;
  const uint64_t unit = si.mem_unit == 0 ? 1 : si.mem_unit;
  // RAM and swap both count, in units of mem_unit; a failed call or an overflowing product gives
  // no limit (UINT64_MAX).
  const uint64_t pages = static_cast<uint64_t>(si.totalram) + static_cast<uint64_t>(si.totalswap);
  uint64_t bytes = 0;
  if (__builtin_mul_overflow(pages, unit, &bytes)) return UINT64_MAX;
  return bytes;
}

}  // namespace

size_t TablePlan::add(uint64_t a, uint64_t b, size_t elem) {
  uint64_t count = 0, bytes = 0, sum = 0;
  if (__builtin_mul_overflow(a, b, &count) || __builtin_mul_overflow(count, elem, &bytes) ||
      __builtin_add_overflow(bytes_, bytes, &sum) || count > SIZE_MAX / elem) {
    overflow_ = true;
    return 0;
  }
  bytes_ = sum;
  return static_cast<size_t>(count);
}

void TablePlan::claim() const { claim_group(what_, bytes_, overflow_); }

void claim_group(std::string_view what, uint64_t bytes, bool overflow) {
  // A vector cannot hold more than PTRDIFF_MAX bytes, whatever the machine.
  const uint64_t limit = table_memory_limit();
  // Example: a 16 GiB limit with 10 GiB claimed leaves 6 GiB, so a 7 GiB group fails with "7168 MB
  // needed, 6144 MB left".
  const uint64_t left = limit > g_claimed ? limit - g_claimed : 0;
  if (!overflow && bytes <= left && bytes <= static_cast<uint64_t>(PTRDIFF_MAX)) {
    g_claimed += bytes;
    return;
  }
  std::string why = overflow ? std::string(" (their size does not fit 64 bits)")
                             : " (" + std::to_string(bytes >> 20) + " MB needed, " +
                                   std::to_string(left >> 20) + " MB left)";
  fail(kExitMemory, " tavrel: not enough memory for the " + std::string(what) + why);
}

void out_of_memory(std::string_view what) {
  fail(kExitMemory, " tavrel: not enough memory for the " + std::string(what));
}

uint64_t table_memory_limit() { return g_limit != 0 ? g_limit : machine_memory(); }

void set_table_memory_limit(uint64_t bytes) {
  g_limit = bytes;
  g_claimed = 0;
}

}  // namespace tav
