#include "repair/sets.h"

#include <algorithm>
#include <climits>

namespace trep {

namespace {

template <class T>
void fill(const Population& p, SexSets& s) {
  const tav::Store& st = p.st;
  const int32_t n = s.n, m = s.size();
  std::vector<int32_t> mn(static_cast<size_t>(n), INT32_MAX), mx(static_cast<size_t>(n), INT32_MIN);
  auto each = [&](auto&& f) {
    for (int32_t i = 0; i < m; ++i) {
      const T* h1 = st.runs<T>(s.g[static_cast<size_t>(i)], 1);
      const T* h2 = h1 + st.hapstride;
      for (int32_t k = 0; k < n; ++k) {
        if (h1[k] != 0) f(i, k, h1[k]);
        if (h2[k] != 0 && h2[k] != h1[k]) f(i, k, h2[k]);
      }
    }
  };
  each([&](int32_t, int32_t k, int32_t v) {
    mn[static_cast<size_t>(k)] = std::min(mn[static_cast<size_t>(k)], v);
    mx[static_cast<size_t>(k)] = std::max(mx[static_cast<size_t>(k)], v);
  });
  s.lo.assign(static_cast<size_t>(n), 0);
  s.span.assign(static_cast<size_t>(n), 0);
  s.cell.assign(static_cast<size_t>(n) + 1, 0);
  for (int32_t k = 0; k < n; ++k) {
    const size_t i = static_cast<size_t>(k);
    if (mn[i] <= mx[i]) {
      s.lo[i] = mn[i];
      s.span[i] = mx[i] - mn[i] + 1;
    }
    s.cell[i + 1] = s.cell[i] + s.span[i];
  }
  const size_t cells = static_cast<size_t>(s.cell[static_cast<size_t>(n)]);
  auto at = [&](int32_t k, int32_t v) { return static_cast<size_t>(s.cell[static_cast<size_t>(k)] + v - s.lo[static_cast<size_t>(k)]); };
  s.cnt.assign(cells, 0);
  each([&](int32_t, int32_t k, int32_t v) { ++s.cnt[at(k, v)]; });
  s.lat.assign(cells + 1, 0);
  for (size_t k = 0; k < cells; ++k) s.lat[k + 1] = s.lat[k] + s.cnt[k];
  s.lpos.assign(static_cast<size_t>(s.lat[cells]), 0);
  std::vector<int64_t> next(s.lat.begin(), s.lat.end() - 1);
  each([&](int32_t i, int32_t k, int32_t v) {
    const size_t c = at(k, v);
    s.lpos[static_cast<size_t>(next[c]++)] = i;
  });
  s.nchk = m / SexSets::kChk + 1;
  s.chkat.assign(cells, -1);
  for (size_t c = 0; c < cells; ++c) {
    if (s.cnt[c] < SexSets::kChkList) continue;
    s.chkat[c] = static_cast<int64_t>(s.chk.size());
    s.chk.resize(s.chk.size() + static_cast<size_t>(s.nchk), 0);
    int32_t* ck = s.chk.data() + s.chkat[c];
    const int32_t* l = s.lpos.data() + s.lat[c];
    const int32_t* e = s.lpos.data() + s.lat[c + 1];
    for (int32_t j = 0; j < s.nchk; ++j) {
      const int32_t lim = j * SexSets::kChk;
      while (l + ck[j] < e && l[ck[j]] < lim) ++ck[j];
      if (j + 1 < s.nchk) ck[j + 1] = ck[j];
    }
  }
}

}  // namespace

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
    s.row.push_back(r);
    s.group.push_back(p.group(st.genoidx(r)));
  }
  if (st.narrow) {
    fill<int16_t>(p, s);
  } else {
    fill<int32_t>(p, s);
  }
}

}  // namespace trep
