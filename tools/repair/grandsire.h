// Sires of dams without haplotypes, tested directly on the dam's genotyped progeny.
// Each progeny carries on every segment one haplotype of its dam; where its sire has
// haplotypes, the one it does not share with the sire is that maternal haplotype;
// where its sire has none, the one its paternal half-sibs do not share.
// The dam's sire carries her paternal haplotype on every segment, and each progeny
// inherited that one with chance 1/2, so over the dam's progeny the right sire
// shares about half of the maternal haplotypes; his sire, sons and brothers share a
// quarter, others only what the haplotype frequencies give. The level of a right
// sire is fitted on the dams whose recorded sire has haplotypes (most are right).
// A candidate is adopted when it shares more than 0.45 of the way from a relative's
// level to that one, stands clearly above the runner-up, is born before the dam and
// is neither the sire of her recorded dam nor a son of that dam (both carry her
// maternal haplotypes; a full brother shares as much as her sire). A runner-up
// that is the best one's sire or son does not count against it. A
// recorded sire without haplotypes is replaced only with a wider margin: his own
// sire, sons and brothers reach the cut as well. So is a recorded sire with
// haplotypes that reaches the cut: he is kept unless another male shares more by
// that wider margin. One that shares at a relative's level but below the cut is
// replaced by a male that reaches it and shares more by the margin.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "repair/decide.h"
#include "repair/output.h"
#include "repair/population.h"
#include "repair/sets.h"

namespace trep {

struct GrandsireOptions {
  int32_t gap_days = 1;     // the sire is born at least this long before the dam
  double margin = 0.08;     // the runner-up's share is at least this much lower
  int32_t min_known = 0;    // maternal haplotypes compared, at least (0: half the segments)
  bool progress = false;
};

// The fitted levels: the share of a right sire (mean over the dams whose recorded
// sire has haplotypes and shares more than a relative would), and the share that
// any male carries by chance.
struct GrandsireFit {
  int64_t dams = 0, fitted = 0;
  double right = 0.5, chance = 0.0;
  // The share a relative one generation from the right sire reaches on average.
  double relative() const { return (right + chance) / 2; }
  // The share a candidate must exceed: a little below midway from a relative to a
  // right sire (with one or two progeny a right sire's share spreads widely; the
  // margin over the runner-up keeps the relatives out).
  double cut() const { return relative() + 0.45 * (right - relative()); }
};

// Decides the sire of every dam of pedigree.file without haplotypes that has
// genotyped progeny in the suggested pedigree `s`, from the males of `males`.
// Returns one decision per dam whose sire is added, replaced or ambiguous (pass 1),
// with the fit in `fit`.
std::vector<Decision> grandsire_test(const Population& p, const Suggested& s, const SexSets& males,
                                     const GrandsireOptions& o, GrandsireFit& fit);

std::string describe(const GrandsireFit& f);

}  // namespace trep
