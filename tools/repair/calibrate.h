// Calibration of the strict parent test from the data itself. Most recorded parents
// are right, so the opposing segments of recorded parents with haplotypes form a
// tight group near the noise of the data, far below the quarter to half of the
// segments on which relatives oppose. The group's rate is fitted per class of pair
// (both genotyped, or either with imputed-only haplotypes, whose noise is higher),
// and a parent may have at most the opposing segments that a binomial count at that
// rate, widened by a factor, exceeds only with a small tail probability.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace trep {

// One recorded parent with haplotypes, counted against its progeny.
struct Observed {
  int32_t opp = 0, known = 0;
  bool imputed = false;  // the animal or the parent has imputed-only haplotypes
};

struct ClassFit {
  int64_t pairs = 0;    // recorded parents of the class
  int64_t fitted = 0;   // those in the group of right parents the rate is fitted on
  double rate = 0.0;    // opposing segments per known segment of a right parent
  bool borrowed = false;  // too few pairs: the rate is the genotyped one times three
};

struct Calibration {
  int32_t n = 0;            // autosomal segments
  double tail = 1e-6;       // tail probability of a right parent beyond the bound
  double widen = 1.5;       // factor on the fitted rate
  ClassFit cls[2];          // 0: both genotyped, 1: imputed-only haplotypes involved
  std::vector<int32_t> bound[2];  // by known segments 0..n: the most opposing allowed

  int32_t allowed(bool imputed, int32_t known) const {
    const std::vector<int32_t>& b = bound[imputed ? 1 : 0];
    return b[static_cast<size_t>(known < 0 ? 0 : (known > n ? n : known))];
  }
  bool passes(bool imputed, int32_t known, int32_t opp) const { return known > 0 && opp <= allowed(imputed, known); }
};

// Smallest k with P(X > k) <= tail for X ~ Binomial(trials, rate).
int32_t binomial_bound(int32_t trials, double rate, double tail);

// Fits both classes and fills the bounds.
Calibration calibrate(const std::vector<Observed>& obs, int32_t n, double tail, double widen);

// The lines that describe the fit (no trailing newline on the last).
std::string describe(const Calibration& c);

}  // namespace trep
