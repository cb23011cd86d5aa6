// The counts of the listed candidates a scan of the animal in `c` may visit,
// counted all at once over the candidates' sets when the scan reaches enough of
// them: shared counts of the males, dam counts of the females.
#pragma once

#include <cstdint>
#include <vector>

#include "search/malebits.h"
#include "search/state.h"

namespace tav {

// Counts by list position of the entries of `list` up to the animal's maxsearch,
// by `count` over the sets `mb` with the working runs as they stand; nullptr when
// the scan counts each candidate itself.
template <class Count>
const int32_t* set_counts(Ctx& c, const std::vector<ScanRow>& list, const MaleBits& mb, BitWork& bw, Count count) {
  if (!mb.built() || c.n != mb.n || bw.planes.empty()) return nullptr;
  const int32_t p = listed_upto(list, c.a.maxsearch);
  if (p < c.rows->bit_min || p <= 0) return nullptr;
  count(mb, bw, c.w.w1(), c.w.w2(), p);
  return bw.count.data();
}

// The shared counts of the listed males, or nullptr.
inline const int32_t* male_counts(Ctx& c) {
  return c.rows == nullptr ? nullptr : set_counts(c, c.rows->males, c.rows->mbits, c.w.bits, count_males);
}

// The dam counts of the listed females, or nullptr.
inline const int32_t* female_counts(Ctx& c) {
  return c.rows == nullptr ? nullptr : set_counts(c, c.rows->females, c.rows->fbits, c.w.fbits, count_females);
}

}  // namespace tav
