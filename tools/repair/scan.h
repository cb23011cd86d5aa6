// The strict parent test over the whole population: for every genotyped animal of
// pedigree.file, its recorded sire and dam and every genotyped candidate of each sex
// that could be its parent, with the three best candidates of each sex kept.
#pragma once

#include <cstdint>
#include <vector>

#include "repair/calibrate.h"
#include "repair/pairs.h"
#include "repair/population.h"
#include "repair/sets.h"

namespace trep {

inline constexpr int kSire = 0, kDam = 1;

struct Cand {
  int32_t g = 0;  // genotyped index; 0 = empty slot
  PairCount pc;
  bool undated = false;  // the pair's birth order is unknown
};

struct Figures {
  Cand top[2][3];        // best first, by sex of the candidate (kSire males, kDam females)
  PairCount rec[2];      // the recorded sire and dam
  bool scored[2] = {false, false};
};

// Whether a ranks before b: fewer opposing segments per known one, then fewer
// opposing, then more shared, then the lower index.
bool better(const Cand& a, const Cand& b);

// Whether the animal of genotyped index g or index c has imputed-only haplotypes.
bool imputed_pair(const tav::Store& st, int32_t g, int32_t c);

// The recorded parents with haplotypes, counted against their progeny (figs by
// genotyped index), and what calibration fits on.
std::vector<Observed> score_recorded(const Population& p, std::vector<Figures>& figs);

struct ScanOptions {
  int32_t gap_days = 1;  // a candidate is born at least this many days before the animal
  double margin = 0.03;  // the decisions' margin over the runner-up
  bool progress = false;
};

// Scores the candidates of every animal: on the bound + 8 segments whose numbers the
// fewest candidates carry, those that share a number with it on at least 8 of them
// (which every candidate that passes does) are counted in full. Where the animal's
// other parent is recorded and passes, the number it carries is not looked for.
void scan_candidates(const Population& p, const SexSets (&sets)[2], const Calibration& cal, const ScanOptions& o,
                     std::vector<Figures>& figs);

// Whether candidate row c may be the parent of row r as far as sex, rows and dates
// go: born before r by the gap, or either undated (then `undated` is set).
bool may_be_parent(const Population& p, int32_t r, int32_t c, int32_t gap_days, bool& undated);

}  // namespace trep
