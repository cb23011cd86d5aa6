// Percentages and thresholds shared by the sire and grandsire scan and verdicts.
// Every value is a single-precision real formed from integer counts, and every
// threshold is compared between single-precision values.
#pragma once

#include <cstdint>

#include "search/state.h"

namespace tav {

// Segment scale: 100 * count / n. With no autosomal segment every count is 0 and
// the share is 0/0, not a number: it is written "NaN" and passes no threshold.
inline float seg_pct(int32_t count, int32_t n) {
  return 100.0f * static_cast<float>(count) / static_cast<float>(n);
}
// Parent scale: 100 * count / matchbase (the animal's own base).
inline float par_pct(int32_t count, float matchbase) {
  return 100.0f * static_cast<float>(count) / matchbase;
}
// real(count) >= f * real(n).
inline bool at_least(int32_t count, float f, int32_t n) {
  return static_cast<float>(count) >= f * static_cast<float>(n);
}
// A clear winner: the best shares at least 35 % of the segments and more than
// 1.15 times the second best.
inline bool clear_winner(const Anim& a, int32_t n) {
  return at_least(a.bestcnt[0], 0.35f, n) &&
         static_cast<float>(a.bestcnt[0]) > 1.15f * static_cast<float>(a.bestcnt[1]);
}

}  // namespace tav
