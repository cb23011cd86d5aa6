#include "repair/calibrate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace trep {

namespace {

// Fits the rate of the right parents of one class: starting from the median share,
// the group is the pairs within the bound of twice the rate at a loose tail
// probability (and below 15 % opposing, far under any relative), and the rate is
// that group's pooled share; repeated until the group settles.
ClassFit fit_class(const std::vector<Observed>& obs, bool imputed, int32_t n) {
  ClassFit f;
  std::vector<double> q;
  for (const Observed& o : obs) {
    if (o.imputed != imputed || o.known <= 0) continue;
    ++f.pairs;
    q.push_back(static_cast<double>(o.opp) / o.known);
  }
  if (q.size() < 20) return f;
  std::nth_element(q.begin(), q.begin() + static_cast<long>(q.size() / 2), q.end());
  double rate = std::max(q[q.size() / 2], 0.5 / std::max(n, 1));
  for (int it = 0; it < 20; ++it) {
    int64_t opp = 0, known = 0, in = 0;
    for (const Observed& o : obs) {
      if (o.imputed != imputed || o.known <= 0) continue;
      const int32_t cut = std::min(binomial_bound(o.known, std::min(2.0 * rate, 0.5), 1e-4),
                                   static_cast<int32_t>(0.15 * o.known));
      if (o.opp > cut) continue;
      opp += o.opp;
      known += o.known;
      ++in;
    }
    const double next = known > 0 ? std::max(static_cast<double>(opp) / static_cast<double>(known), 0.1 / std::max(n, 1))
                                  : rate;
    f.fitted = in;
    if (std::fabs(next - rate) < 1e-9) break;
    rate = next;
  }
  f.rate = rate;
  return f;
}

}  // namespace

int32_t binomial_bound(int32_t trials, double rate, double tail) {
  if (trials <= 0) return 0;
  if (rate <= 0.0) return 0;
  if (rate >= 1.0) return trials;
  // pmf(0) in logs, then the ratio of successive terms; the tail is 1 - cdf.
  double logp = trials * std::log1p(-rate);
  double cdf = 0.0;
  const double ratio = rate / (1.0 - rate);
  for (int32_t k = 0; k <= trials; ++k) {
    cdf += std::exp(logp);
    if (1.0 - cdf <= tail) return k;
    logp += std::log(static_cast<double>(trials - k) / (k + 1) * ratio);
  }
  return trials;
}

Calibration calibrate(const std::vector<Observed>& obs, int32_t n, double tail, double widen) {
  Calibration c;
  c.n = n;
  c.tail = tail;
  c.widen = widen;
  c.cls[0] = fit_class(obs, false, n);
  c.cls[1] = fit_class(obs, true, n);
  if (c.cls[0].fitted == 0) c.cls[0].rate = 0.01;  // nothing to fit on: a cautious 1 %
  if (c.cls[1].fitted == 0) {
    // Imputed-only haplotypes carry more noise than genotyped ones; without enough
    // pairs of their own, three times the genotyped rate stands in.
    c.cls[1].rate = 3.0 * c.cls[0].rate;
    c.cls[1].borrowed = true;
  } else {
    c.cls[1].rate = std::max(c.cls[1].rate, c.cls[0].rate);
  }
  for (int k = 0; k < 2; ++k) {
    c.bound[k].assign(static_cast<size_t>(n) + 1, 0);
    const double r = std::min(c.cls[k].rate * widen, 0.5);
    for (int32_t known = 0; known <= n; ++known) {
      c.bound[k][static_cast<size_t>(known)] = std::max(binomial_bound(known, r, tail), known > 0 ? 1 : 0);
    }
  }
  return c;
}

std::string describe(const Calibration& c) {
  std::string s;
  char buf[256];
  const char* names[2] = {"genotyped pairs", "imputed-only haplotypes involved"};
  for (int k = 0; k < 2; ++k) {
    const ClassFit& f = c.cls[k];
    const int32_t b = c.n > 0 ? c.bound[k][static_cast<size_t>(c.n)] : 0;
    std::snprintf(buf, sizeof buf,
                  "strict test, %s: %lld recorded parents, %lld fitted, noise %.4f%s; a parent may oppose on at "
                  "most %d of %d segments (%.1f %%)\n",
                  names[k], static_cast<long long>(f.pairs), static_cast<long long>(f.fitted), f.rate,
                  f.borrowed ? " (3 x genotyped)" : "", b, c.n, c.n > 0 ? 100.0 * b / c.n : 0.0);
    s += buf;
  }
  return s;
}

}  // namespace trep
