// Every threshold of the verdicts, named once, in the single-precision form the
// comparisons use, and the percentages they are compared with. A percentage is a
// single-precision real formed left to right from integer counts, (100 * count) /
// base, and is compared with a single-precision threshold; a share of the segments
// is compared as real(count) >= f * real(n). (The build never fuses a multiply and
// an add, so every comparison is exact to these forms.)
#pragma once

#include <cstdint>

#include "search/state.h"

namespace tav {

// Parent scale, percent of a base (the animal's matchbase, or a candidate's own).
inline constexpr float kDamKeep = 40.0f;       // a recorded dam stands at this and above
inline constexpr float kSireKeep = 60.0f;      // a recorded sire stands at this and above
inline constexpr float kSireFound = 80.0f;     // a scanned sire (or PGS as sire): this and above
inline constexpr float kDamFound = 80.0f;      // a dam found: above this
// Sib scale, half the parent scale.
inline constexpr float kCloneAbove = 80.0f;    // a clone: above this
inline constexpr float kDamSibAbove = 40.0f;   // a full sib through the dam: above this
inline constexpr float kSireSibAbove = 45.0f;  // a full sib through the sire: above this

// Shares of the n autosomal segments: grandsires.
inline constexpr float kMgsWarn = 0.25f;    // a recorded MGS below: warned of; DEL rather than 4+
inline constexpr float kPgsKeep = 0.25f;    // a recorded PGS below (with haplotypes): DEL
inline constexpr float kMgsAccept = 0.35f;  // a recorded MGS at this and above: accepted unscanned
inline constexpr float kMgsShown = 0.25f;   // the best's console lines from this on
inline constexpr float kWinShare = 0.35f;   // a clear winner: this and above,
inline constexpr float kWinRatio = 1.15f;   // and above this times the second best
inline constexpr float kSubShare = 0.45f;   // the best in place of an MGS without haplotypes,
inline constexpr float kSubRatio = 1.15f;   // above this times the second best
inline constexpr float kSideShare = 0.35f;  // a best whose side record is kept: this and above,
inline constexpr float kSideRatio = 1.15f;  // and above this times the recorded MGS's count

// Shares of the n autosomal segments: the maternal great-grandsire.
inline constexpr float kMggsWarn = 0.07f;      // a recorded MGGS below: warned of
inline constexpr float kMggsScan = 0.15f;      // a recorded MGGS below: the scan runs
inline constexpr float kMggsAddShare = 0.15f;  // ADD (none recorded): this and above,
inline constexpr float kMggsAddRatio = 1.15f;  // above this times the second best
inline constexpr float kMggsSubShare = 0.2f;   // SUB (recorded without haplotypes)
inline constexpr float kMggsSubRatio = 1.2f;
inline constexpr float kMggsFixShare = 0.17f;  // FIX (recorded, not among the three best)
inline constexpr float kMggsFixRatio = 1.2f;
inline constexpr float kMggsDel = 0.05f;       // the recorded MGGS below: DEL
inline constexpr float kMggsShown = 0.07f;     // the best's console lines from this on
inline constexpr float kMggsFoundShare = 0.15f;  // "found" on the console
inline constexpr float kMggsFoundRatio = 1.2f;

// Expected shares written in the report lines.
inline constexpr float kExpParent = 90.0f;
inline constexpr float kExpGrand = 45.0f;
inline constexpr float kExpGreat = 20.0f;
inline constexpr float kExpClone = 100.0f;
inline constexpr float kExpSib = 50.0f;

// Segment scale: 100 * count / n. With no autosomal segment every count is 0 and
// the share is 0/0, not a number: it is written "NaN" and passes no threshold.
inline float seg_pct(int32_t count, int32_t n) {
  return 100.0f * static_cast<float>(count) / static_cast<float>(n);
}
// Parent scale: 100 * count / base. Not a number when both are 0 (no autosomal and
// no homozygous segment): below no threshold, so a recorded parent stands.
inline float par_pct(int32_t count, float base) { return 100.0f * static_cast<float>(count) / base; }
// Sib scale: 50 * count / base.
inline float sib_pct(int32_t count, float base) { return 50.0f * static_cast<float>(count) / base; }
// real(count) >= f * real(n).
inline bool at_least(int32_t count, float f, int32_t n) {
  return static_cast<float>(count) >= f * static_cast<float>(n);
}
// real(count) > f * real(other).
inline bool above(int32_t count, float f, int32_t other) {
  return static_cast<float>(count) > f * static_cast<float>(other);
}
// A clear winner of a grandsire scan: the best shares at least kWinShare of the
// segments and more than kWinRatio times the second best.
inline bool clear_winner(const Ranking& r, int32_t n) {
  return at_least(r.cnt[0], kWinShare, n) && above(r.cnt[0], kWinRatio, r.cnt[1]);
}

}  // namespace tav
