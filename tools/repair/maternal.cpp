#include "repair/maternal.h"

#include <algorithm>

#include "repair/scan.h"

namespace trep {

namespace {

// Half-sibs read to tell a progeny's paternal number, at most.
constexpr int32_t kSibsRead = 32;

// The half-sibs tell a number x of the progeny from its other number y as their
// common sire's when at least kPhaseMin of them carry x, and at least kPhase times
// as many as carry y (the sire passed x on to about half of them; y is carried only
// by chance, through their own dams).
constexpr int32_t kPhase = 2, kPhaseMin = 2;

}  // namespace

std::vector<Pool> dam_pools(const Population& p, const Suggested& s) {
  const tav::Store& st = p.st;
  std::vector<std::pair<int32_t, int32_t>> pairs;  // (dam row, progeny g)
  for (int32_t a = 1; a <= st.nfile; ++a) {
    const int32_t g = st.genoidx(a);
    if (g <= 0) continue;
    const int32_t d = p.row_of(s.parent[kDam][static_cast<size_t>(a)]);
    if (d <= 0 || d > st.nfile || d == a || st.genoidx(d) > 0 || !p.female(d)) continue;
    pairs.emplace_back(d, g);
  }
  std::sort(pairs.begin(), pairs.end());
  std::vector<Pool> pools;
  for (const auto& [d, g] : pairs) {
    if (pools.empty() || pools.back().dam != d) pools.push_back(Pool{d, {}});
    pools.back().progeny.push_back(g);
  }
  return pools;
}

HalfSibs half_sibs(const Population& p, const Suggested& s) {
  const tav::Store& st = p.st;
  HalfSibs h;
  h.at.assign(static_cast<size_t>(st.nfile) + 2, 0);
  auto sire_row = [&](int32_t a) {
    const int32_t sr = p.row_of(s.parent[kSire][static_cast<size_t>(a)]);
    return sr > 0 && sr <= st.nfile && st.genoidx(sr) <= 0 ? sr : 0;
  };
  for (int32_t a = 1; a <= st.nfile; ++a) {
    if (st.genoidx(a) > 0) ++h.at[static_cast<size_t>(sire_row(a)) + 1];
  }
  h.at[1] = 0;  // progeny without such a sire are not listed
  for (size_t r = 1; r < h.at.size(); ++r) h.at[r] += h.at[r - 1];
  h.kids.resize(static_cast<size_t>(h.at.back()));
  std::vector<int32_t> next(h.at.begin(), h.at.end() - 1);
  for (int32_t a = 1; a <= st.nfile; ++a) {
    const int32_t sr = sire_row(a);
    if (sr > 0 && st.genoidx(a) > 0) h.kids[static_cast<size_t>(next[static_cast<size_t>(sr)]++)] = st.genoidx(a);
  }
  return h;
}

void maternal(const Population& p, const Suggested& s, const HalfSibs& hs, int32_t a, int32_t g,
              std::vector<Seen>& out) {
  const tav::Store& st = p.st;
  const int32_t sr = p.row_of(s.parent[kSire][static_cast<size_t>(a)]);
  const int32_t sg = sr > 0 ? st.genoidx(sr) : 0;
  int32_t sibs[kSibsRead];
  int32_t m = 0;
  if (sg <= 0 && sr > 0 && sr <= st.nfile) {
    for (const int32_t* k = hs.begin(sr); k < hs.end(sr) && m < kSibsRead; ++k) {
      if (*k != g) sibs[m++] = *k;
    }
  }
  for (int32_t k = 0; k < p.n; ++k) {
    const int32_t x = st.hapnum(g, 1, k), y = st.hapnum(g, 2, k);
    if (x == 0 || y == 0) continue;
    if (x == y) {
      out.push_back({k, x});
      continue;
    }
    if (sg <= 0) {
      int32_t cx = 0, cy = 0;
      for (int32_t i = 0; i < m; ++i) {
        const int32_t u = st.hapnum(sibs[i], 1, k), v = st.hapnum(sibs[i], 2, k);
        cx += x == u || x == v;
        cy += y == u || y == v;
      }
      if (cx >= kPhaseMin && cx >= kPhase * cy) {
        out.push_back({k, y});
      } else if (cy >= kPhaseMin && cy >= kPhase * cx) {
        out.push_back({k, x});
      }
      continue;
    }
    if (const int32_t mat = not_passed(x, y, st.hapnum(sg, 1, k), st.hapnum(sg, 2, k)); mat != 0) {
      out.push_back({k, mat});
    }
  }
}

}  // namespace trep
