#include "repair/sets.h"

#include <algorithm>
#include <climits>

namespace trep {

namespace {

// Segments gathered together: each candidate's runs are read a cache line at a time
// into a copy by segment, and each segment's lists are then filled from the copy,
// writing into a few hundred lists at a time rather than into all.
constexpr int32_t kGather = 32;

// The lists of one segment k from the candidates' numbers v1[i], v2[i], appended to
// those of the segments before it.
template <class T>
void fill_segment(SexSets& s, int32_t k, const T* v1, const T* v2) {
  const int32_t m = s.size();
  const size_t ks = static_cast<size_t>(k);
  int32_t mn = INT32_MAX, mx = INT32_MIN;
  for (int32_t i = 0; i < m; ++i) {
    for (const int32_t v : {static_cast<int32_t>(v1[i]), static_cast<int32_t>(v2[i])}) {
      if (v == 0) continue;
      mn = std::min(mn, v);
      mx = std::max(mx, v);
    }
  }
  if (mn <= mx) {
    s.lo[ks] = mn;
    s.span[ks] = mx - mn + 1;
  }
  s.cell[ks + 1] = s.cell[ks] + s.span[ks];
  const size_t c0 = static_cast<size_t>(s.cell[ks]), c1 = static_cast<size_t>(s.cell[ks + 1]);
  s.cnt.resize(c1, 0);
  int32_t* cnt = s.cnt.data() + c0;  // by number - mn
  auto each = [&](auto&& f) {
    for (int32_t i = 0; i < m; ++i) {
      const int32_t x = v1[i], y = v2[i];
      if (x != 0) f(i, x);
      if (y != 0 && y != x) f(i, y);
    }
  };
  if (mn <= mx) each([&](int32_t, int32_t v) { ++cnt[v - mn]; });
  s.lat.resize(c1 + 1, 0);
  for (size_t c = c0; c < c1; ++c) s.lat[c + 1] = s.lat[c] + s.cnt[c];
  s.lpos.resize(static_cast<size_t>(s.lat[c1]), 0);
  if (mn <= mx) {
    std::vector<int64_t> next(s.lat.begin() + static_cast<std::ptrdiff_t>(c0),
                              s.lat.begin() + static_cast<std::ptrdiff_t>(c1));
    int32_t* lpos = s.lpos.data();
    each([&](int32_t i, int32_t v) { lpos[next[static_cast<size_t>(v - mn)]++] = i; });
  }
}

template <class T>
void fill(const Population& p, SexSets& s) {
  const tav::Store& st = p.st;
  const int32_t n = s.n, m = s.size();
  const size_t nm = static_cast<size_t>(m);
  s.lo.assign(static_cast<size_t>(n), 0);
  s.span.assign(static_cast<size_t>(n), 0);
  s.cell.assign(static_cast<size_t>(n) + 1, 0);
  s.lat.assign(1, 0);
  // Room for every candidate's two numbers on every segment: the pages of what is
  // not used are never touched.
  s.lpos.reserve(nm * static_cast<size_t>(n) * 2);
  std::vector<T> nums(static_cast<size_t>(kGather) * 2 * nm);
  for (int32_t k0 = 0; k0 < n; k0 += kGather) {
    const int32_t ns = std::min(kGather, n - k0);
    for (size_t i = 0; i < nm; ++i) {
      const T* h1 = st.runs<T>(s.g[i], 1) + k0;
      const T* h2 = h1 + st.hapstride;
      for (int32_t j = 0; j < ns; ++j) {
        nums[(2 * static_cast<size_t>(j)) * nm + i] = h1[j];
        nums[(2 * static_cast<size_t>(j) + 1) * nm + i] = h2[j];
      }
    }
    for (int32_t j = 0; j < ns; ++j) {
      const T* v1 = nums.data() + 2 * static_cast<size_t>(j) * nm;
      fill_segment(s, k0 + j, v1, v1 + nm);
    }
  }
}

template <class T>
void add_carriers(const tav::Store& st, const SexSets& s, int32_t from, int32_t upto, int32_t* n) {
  std::vector<int64_t> base(static_cast<size_t>(s.n));  // cell of number 0 on each segment
  for (size_t k = 0; k < base.size(); ++k) base[k] = s.cell[k] - s.lo[k];
  for (int32_t m = from; m < upto; ++m) {
    const T* h1 = st.runs<T>(s.g[static_cast<size_t>(m)], 1);
    const T* h2 = h1 + st.hapstride;
    for (int32_t k = 0; k < s.n; ++k) {
      const int32_t x = h1[k], y = h2[k];
      if (x != 0) ++n[base[static_cast<size_t>(k)] + x];
      if (y != 0 && y != x) ++n[base[static_cast<size_t>(k)] + y];
    }
  }
}

}  // namespace

void count_before(const Population& p, const SexSets& s, int32_t upto, CarriersBefore& b) {
  if (b.n.size() != s.cnt.size() || upto < b.upto) {
    b.n.assign(s.cnt.size(), 0);
    b.upto = 0;
  }
  if (upto <= b.upto) return;
  if (p.st.narrow) {
    add_carriers<int16_t>(p.st, s, b.upto, upto, b.n.data());
  } else {
    add_carriers<int32_t>(p.st, s, b.upto, upto, b.n.data());
  }
  b.upto = upto;
}

void build_sets(const Population& p, bool female, SexSets& s) {
  s = SexSets{};
  const tav::Store& st = p.st;
  s.n = p.n;
  s.female = female;
  std::vector<std::pair<int32_t, int32_t>> order;  // (day, row)
  for (int32_t g = 1; g <= st.ngeno; ++g) {
    const int32_t r = st.grow[static_cast<size_t>(g)];
    if (r <= 0 || r > st.nfile || p.female(r) != female) continue;
    order.emplace_back(p.day[static_cast<size_t>(r)], r);
  }
  std::sort(order.begin(), order.end());
  for (const auto& [d, r] : order) {
    s.g.push_back(st.genoidx(r));
    s.day.push_back(d);
    s.member.push_back({st.genoidx(r), r, d, p.group(st.genoidx(r))});
  }
  if (st.narrow) {
    fill<int16_t>(p, s);
  } else {
    fill<int32_t>(p, s);
  }
}

}  // namespace trep
