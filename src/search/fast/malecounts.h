// The counts of the listed candidates a scan of the animal in `c` may visit,
// counted all at once over the candidates' sets when the scan reaches enough of
// them: shared counts of the males, dam counts of the females.
#pragma once

#include <cstdint>
#include <vector>

#include "search/fast/malebits.h"
#include "search/state.h"

namespace tav {

// Counts by `count` over the sets `mb`, with the working runs as they stand, of the
// entries of `list` up to the animal's maxsearch. Entries born after `limit` that
// follow the last one born by then fail every scan's date test, so they are left
// uncounted (in a list in birth order, the youngest males cost nothing).
template <class Count>
SetCounts set_counts(Ctx& c, const std::vector<ScanRow>& list, const MaleBits& mb, BitWork& bw, uint64_t limit,
                     Count count) {
  if (!mb.built() || c.n != mb.n || bw.planes.empty()) return {};
  int32_t p = listed_upto(list, c.a.maxsearch);
  while (p > 0 && list[static_cast<size_t>(p) - 1].born > limit) --p;
  if (p < c.rows->bit_min || p <= 0) return {};
  count(mb, bw, c.w.w1(), c.w.w2(), p);
  return {bw.count.data(), p};
}

// The shared counts of the listed males born by `limit`.
inline SetCounts male_counts(Ctx& c, uint64_t limit) {
  return c.rows == nullptr ? SetCounts{} : set_counts(c, c.rows->males, c.rows->mbits, c.w.bits, limit, count_males);
}

// The dam counts of the listed females born by `limit`.
inline SetCounts female_counts(Ctx& c, uint64_t limit) {
  return c.rows == nullptr ? SetCounts{}
                           : set_counts(c, c.rows->females, c.rows->fbits, c.w.fbits, limit, count_females);
}

}  // namespace tav
