// The shared counts of the listed males a scan of the animal in `c` may visit,
// counted all at once over the males' sets when the scan reaches enough of them.
#pragma once

#include <cstdint>

#include "search/malebits.h"
#include "search/state.h"

namespace tav {

// Counts by list position of the males up to the animal's maxsearch with the
// working runs as they stand; nullptr when the scan counts each candidate itself.
inline const int32_t* male_counts(Ctx& c) {
  if (c.rows == nullptr || !c.rows->mbits.built() || c.n != c.rows->mbits.n || c.w.bits.planes.empty()) {
    return nullptr;
  }
  const int32_t p = listed_upto(c.rows->males, c.a.maxsearch);
  if (p < c.rows->bit_min || p <= 0) return nullptr;
  count_males(c.rows->mbits, c.w.bits, c.w.w1(), c.w.w2(), p);
  return c.w.bits.count.data();
}

// The dam counts of the listed females up to the animal's maxsearch, or nullptr.
inline const int32_t* female_counts(Ctx& c) {
  if (c.rows == nullptr || !c.rows->fbits.built() || c.n != c.rows->fbits.n || c.w.fbits.planes.empty()) {
    return nullptr;
  }
  const int32_t p = listed_upto(c.rows->females, c.a.maxsearch);
  if (p < c.rows->bit_min || p <= 0) return nullptr;
  count_females(c.rows->fbits, c.w.fbits, c.w.w1(), c.w.w2(), p);
  return c.w.fbits.count.data();
}

}  // namespace tav
