#include "repair/grandsire.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "base/isa.h"
#include "repair/maternal.h"
#include "repair/pairs.h"
#include "repair/scan.h"

namespace trep {

namespace {

struct Share {
  int32_t g = 0;       // the candidate's genotyped index
  int32_t known = 0;   // maternal haplotypes (certain ones) compared
  int32_t shared = 0;  // those the candidate carries
  double share() const { return known > 0 ? static_cast<double>(shared) / known : 0.0; }
};

// Asks the processor for segments 1..n of both runs of genotyped index c.
void prefetch_runs(const tav::Store& st, int32_t c, int32_t n) {
  const size_t width = st.narrow ? 2 : 4;
  const char* r1 = st.narrow ? reinterpret_cast<const char*>(st.runs<int16_t>(c, 1))
                             : reinterpret_cast<const char*>(st.runs<int32_t>(c, 1));
  const char* r2 = r1 + static_cast<size_t>(st.hapstride) * width;
  const size_t bytes = static_cast<size_t>(n) * width;
  for (size_t i = 0; i < bytes; i += 64) {
    __builtin_prefetch(r1 + i);
    __builtin_prefetch(r2 + i);
  }
}

// The certain maternal haplotypes of a dam's progeny, by progeny and segment: the
// number, or 0 where it is not certain (each progeny has one maternal haplotype on
// a segment at most). Read in step with a candidate's runs, a count over them
// vectorises.
struct Certain {
  int32_t n = 0, progeny = 0;
  std::vector<int16_t> v16;  // narrow numbers
  std::vector<int32_t> v32;
};

// Adds the share of a candidate (runs h1, h2) over the certain haplotypes mv of one
// progeny, segments 0..n-1, to known and shared. Branch-free, with counters as wide
// as the numbers (n < 65536), so that the compiler vectorises it.
template <class T>
[[gnu::always_inline]] inline void share_runs(const T* h1, const T* h2, const T* mv, int32_t n, int32_t& known,
                                              int32_t& shared) {
  using A = std::make_unsigned_t<T>;
  A kn = 0, sh = 0;
  for (int32_t k = 0; k < n; ++k) {
    const T m = mv[k], u = h1[k], v = h2[k];
    const A c = static_cast<A>((m != 0) & (u != 0) & (v != 0));
    kn = static_cast<A>(kn + c);
    sh = static_cast<A>(sh + (c & static_cast<A>((m == u) | (m == v))));
  }
  known += kn;
  shared += sh;
}

TAV_CLONES void share16(const int16_t* h1, const int16_t* h2, const int16_t* mv, int32_t n, int32_t& known,
                        int32_t& shared) {
  share_runs(h1, h2, mv, n, known, shared);
}

TAV_CLONES void share32(const int32_t* h1, const int32_t* h2, const int32_t* mv, int32_t n, int32_t& known,
                        int32_t& shared) {
  share_runs(h1, h2, mv, n, known, shared);
}

Share score(const tav::Store& st, int32_t c, const Certain& ce) {
  Share r;
  r.g = c;
  for (int32_t i = 0; i < ce.progeny; ++i) {
    const size_t at = static_cast<size_t>(i) * static_cast<size_t>(ce.n);
    if (st.narrow) {
      share16(st.runs<int16_t>(c, 1), st.runs<int16_t>(c, 2), ce.v16.data() + at, ce.n, r.known, r.shared);
    } else {
      share32(st.runs<int32_t>(c, 1), st.runs<int32_t>(c, 2), ce.v32.data() + at, ce.n, r.known, r.shared);
    }
  }
  return r;
}

// The maternal haplotypes a share must be counted on before it decides anything.
int32_t least_known(const Population& p, const GrandsireOptions& o) {
  return o.min_known > 0 ? o.min_known : std::max(1, p.n / 2);
}

// What the test finds for one dam.
struct Found {
  int32_t known = 0;         // certain maternal haplotypes
  double chance = 0.0;       // sum over them of the share of males carrying it
  Share rec;                 // the recorded sire, when it has haplotypes (g = 0 else)
  Share top[3];              // the best candidates, best first, one per clone group
};

// The first count runs on the rarest third of the distinct certain maternal
// haplotypes, at least kLeast and at most kSample of them: the rarest ones are
// mostly of the dam's dam's side (female lines, carried by few males), while her
// sire's, when he is a bull with many sons, are carried by many.
constexpr size_t kLeast = 150, kSample = 400;
constexpr int32_t kFull = 20;     // candidates then counted in full

struct Scratch {
  std::vector<Seen> seen;
  std::vector<const int32_t*> starts;  // of the lists of the first count
  Certain certain;
  std::vector<std::pair<int32_t, int64_t>> rare;  // (carriers born before, cell), each cell once
  std::vector<uint16_t> hits;
  std::vector<int32_t> stamp;  // per cell: the last dam (+1) whose sample holds it
  std::vector<int32_t> touched;
};

bool ahead(const Share& a, const Share& b) {
  const int64_t l = static_cast<int64_t>(a.shared) * b.known, r = static_cast<int64_t>(b.shared) * a.known;
  if (l != r) return l > r;
  return a.known != b.known ? a.known > b.known : a.g < b.g;
}

void keep_top(const Population& p, Share (&top)[3], const Share& c) {
  for (Share& t : top) {
    if (t.g != 0 && p.group(t.g) == p.group(c.g)) {
      if (ahead(c, t)) t = c;
      std::sort(std::begin(top), std::end(top), [](const Share& a, const Share& b) {
        return a.g != 0 && (b.g == 0 || ahead(a, b));
      });
      return;
    }
  }
  if (top[2].g != 0 && !ahead(c, top[2])) return;
  top[2] = c;
  if (top[1].g == 0 || ahead(top[2], top[1])) std::swap(top[1], top[2]);
  if (top[0].g == 0 || ahead(top[1], top[0])) std::swap(top[0], top[1]);
}

// The day the dam's sire must be born before: the dam's birth, else her first
// progeny's; -1 when none is dated.
int32_t reference_day(const Population& p, const Pool& pool) {
  if (p.dated(pool.dam)) return p.day[static_cast<size_t>(pool.dam)];
  int32_t first = -1;
  for (int32_t g : pool.progeny) {
    const int32_t d = p.day[static_cast<size_t>(p.st.grow[static_cast<size_t>(g)])];
    if (d >= 0 && (first < 0 || d < first)) first = d;
  }
  return first;
}

// The males born at least the gap before the dam's reference day: a first part of
// the sets (all of them when no day is known).
int32_t males_before(const Population& p, const SexSets& males, const GrandsireOptions& o, const Pool& pool) {
  const int32_t ref = reference_day(p, pool);
  if (ref < 0) return males.size();
  const int32_t last = ref - std::max(o.gap_days, 1);
  return static_cast<int32_t>(std::upper_bound(males.day.begin(), males.day.end(), last) - males.day.begin());
}

// The test of one dam, on the males at positions below `upto`, with `before` the
// carriers of each cell among them.
// `id` is a number of the dam's own, above 0. No candidate is looked for when fewer
// than `least` maternal haplotypes are certain: none could be adopted.
void examine(const Population& p, const Suggested& s, const HalfSibs& hs, const SexSets& males, const Pool& pool,
             int32_t id, int32_t upto, int32_t least, const CarriersBefore& before, Scratch& w, Found& f) {
  const tav::Store& st = p.st;
  w.seen.clear();
  Certain& ce = w.certain;
  ce.n = p.n;
  ce.progeny = static_cast<int32_t>(pool.progeny.size());
  const size_t cells = static_cast<size_t>(ce.progeny) * static_cast<size_t>(ce.n);
  if (st.narrow) {
    ce.v16.assign(cells, 0);
  } else {
    ce.v32.assign(cells, 0);
  }
  for (size_t i = 0; i < pool.progeny.size(); ++i) {
    const int32_t g = pool.progeny[i];
    const size_t from = w.seen.size();
    maternal(p, s, hs, st.grow[static_cast<size_t>(g)], g, w.seen);
    const size_t at = i * static_cast<size_t>(ce.n);
    for (size_t j = from; j < w.seen.size(); ++j) {
      const Seen& e = w.seen[j];
      if (st.narrow) {
        ce.v16[at + static_cast<size_t>(e.k)] = static_cast<int16_t>(e.v);
      } else {
        ce.v32[at + static_cast<size_t>(e.k)] = e.v;
      }
    }
  }
  const int32_t rs = p.row_of(s.parent[kSire][static_cast<size_t>(pool.dam)]);
  if (rs > 0 && st.genoidx(rs) > 0) f.rec = score(st, st.genoidx(rs), w.certain);
  // The first count runs on the maternal haplotypes that the fewest males born
  // before the dam carry (the dam's own descendants carry many of hers), each one
  // once: a haplotype of her dam's side that several progeny inherited would
  // otherwise fill the sample with the carriers of that side.
  w.rare.clear();
  if (w.stamp.size() != males.cnt.size()) w.stamp.assign(males.cnt.size(), 0);
  const double nm = std::max(1, males.size());
  for (const Seen& e : w.seen) {
    const int64_t c = males.find(e.k, e.v);
    ++f.known;
    if (c < 0) continue;
    f.chance += males.cnt[static_cast<size_t>(c)] / nm;
    const int32_t nb = before.n[static_cast<size_t>(c)];
    if (nb > 0 && w.stamp[static_cast<size_t>(c)] != id) {
      w.stamp[static_cast<size_t>(c)] = id;
      w.rare.emplace_back(nb, c);
    }
  }
  if (w.rare.empty() || upto <= 0 || f.known < least) return;
  const size_t K = std::min(w.rare.size(), std::clamp<size_t>(w.rare.size() / 3, kLeast, kSample));
  std::nth_element(w.rare.begin(), w.rare.begin() + static_cast<std::ptrdiff_t>(K - 1), w.rare.end());
  if (w.hits.size() < static_cast<size_t>(males.size())) w.hits.assign(static_cast<size_t>(males.size()), 0);
  if (w.touched.size() <= static_cast<size_t>(males.size())) w.touched.resize(static_cast<size_t>(males.size()) + 1);
  // Branch-free: each carrier is written after the last one noted, and kept when
  // it is counted for the first time (the positions in the order first met).
  uint16_t* hits = w.hits.data();
  int32_t* touched = w.touched.data();
  size_t nt = 0;
  // The starts of the lists are fetched together first, rather than each when its
  // walk begins.
  w.starts.resize(K);
  for (size_t i = 0; i < K; ++i) {
    w.starts[i] = males.lpos.data() + males.lat[static_cast<size_t>(w.rare[i].second)];
    __builtin_prefetch(w.starts[i]);
  }
  for (size_t i = 0; i < K; ++i) {
    const int32_t* pos = w.starts[i];
    const int32_t* end = pos + w.rare[i].first;
    for (; pos < end; ++pos) {
      const int32_t m = *pos;
      touched[nt] = m;
      nt += static_cast<size_t>(hits[m]++ == 0);
    }
  }
  auto more = [&](int32_t a, int32_t b) { return hits[a] > hits[b]; };
  const size_t T = std::min<size_t>(nt, kFull);
  if (T > 0) std::nth_element(touched, touched + (T - 1), touched + nt, more);
  // Each candidate's runs are fetched while the one before is scored.
  if (T > 0) prefetch_runs(st, males.g[static_cast<size_t>(touched[0])], p.n);
  for (size_t i = 0; i < T; ++i) {
    if (i + 1 < T) prefetch_runs(st, males.g[static_cast<size_t>(touched[i + 1])], p.n);
    keep_top(p, f.top, score(st, males.g[static_cast<size_t>(touched[i])], w.certain));
  }
  for (size_t i = 0; i < nt; ++i) hits[touched[i]] = 0;
}

void fit_levels(const std::vector<Found>& found, const GrandsireOptions& o, GrandsireFit& fit) {
  double chance = 0, known = 0;
  for (const Found& f : found) {
    chance += f.chance;
    known += f.known;
  }
  fit.chance = known > 0 ? chance / known : 0.0;
  fit.right = 0.5 + 0.5 * fit.chance;
  fit.dams = 0;
  for (const Found& f : found) fit.dams += f.rec.g > 0 && f.rec.known >= o.min_known;
  // The recorded sires above the midpoint between a right sire and a relative are
  // taken as right; their mean share and its spread (segments are inherited in
  // runs, so the spread is wider than a count of independent segments gives).
  for (int round = 0; round < 4; ++round) {
    const double cut = (fit.right + fit.relative()) / 2;
    double sh = 0, kn = 0;
    int64_t n = 0;
    for (const Found& f : found) {
      if (f.rec.g <= 0 || f.rec.known < o.min_known || f.rec.share() < cut) continue;
      sh += f.rec.shared;
      kn += f.rec.known;
      ++n;
    }
    if (n < 20) break;
    fit.right = sh / kn;
    fit.fitted = n;
  }
}

Evidence evidence(const Population& p, const Share& sh) {
  Evidence e;
  if (sh.g <= 0) return e;
  e.row = p.st.grow[static_cast<size_t>(sh.g)];
  e.scored = true;
  e.pc.known = sh.known;
  e.pc.shared = sh.shared;
  e.pc.opp = sh.known - sh.shared;
  return e;
}

// The row to adopt for the best candidate: the key animal of its clone group when
// listed, male and born before the dam's reference day.
int32_t adopt_row(const Population& p, const Share& best, int32_t ref) {
  const int32_t r = p.st.grow[static_cast<size_t>(best.g)];
  const int32_t kr = p.row_of(p.group(best.g));
  if (kr > 0 && kr != r && !p.female(kr) && p.dated(kr) && p.day[static_cast<size_t>(kr)] < ref) return kr;
  return r;
}

// The margin over the runner-up that replaces a recorded sire without haplotypes,
// and over a recorded sire with haplotypes that shares at a relative's level, as a
// multiple of the margin.
constexpr double kWide = 2.0;

// The best two candidates for the sire of `dam`. Left out: the sire of her recorded
// dam and the sons of that dam (they carry her maternal haplotypes; a full brother
// shares as much as her sire), and the clone group `skip` (0: none). A runner-up
// that is the best one's son or sire under the suggested pedigree `s` is passed
// over for the next one: such a pair always shares at a relative's level,
// whichever of the two is the dam's sire, so it says little against the best one.
// Without a next one it stays the runner-up.
void ranked(const Population& p, const Suggested& s, const Found& f, int32_t dam, Share& best, Share& runner,
            int32_t skip = 0) {
  const int32_t dd = p.st.parent(2, dam);
  const int32_t mgs = dd > 0 ? p.st.parent(1, dd) : 0;
  const int32_t ddnum = p.recnum[kDam][static_cast<size_t>(dam)];
  Share kept[3];
  int n = 0;
  for (const Share& t : f.top) {
    if (t.g == 0) continue;
    const int32_t row = p.st.grow[static_cast<size_t>(t.g)];
    if (mgs > 0 && row == mgs) continue;
    if (ddnum > 0 && row <= p.st.nfile && s.parent[kDam][static_cast<size_t>(row)] == ddnum) continue;
    if (skip != 0 && p.group(t.g) == skip) continue;
    kept[n++] = t;
  }
  best = kept[0];
  runner = kept[1];
  if (n < 3) return;
  auto sire_of = [&](const Share& t) {
    const int32_t row = p.st.grow[static_cast<size_t>(t.g)];
    return row <= p.st.nfile ? s.parent[kSire][static_cast<size_t>(row)] : 0;
  };
  auto num_of = [&](const Share& t) { return p.num[static_cast<size_t>(p.st.grow[static_cast<size_t>(t.g)])]; };
  if (sire_of(runner) == num_of(best) || sire_of(best) == num_of(runner)) runner = kept[2];
}

// The decision for one dam; false when there is nothing to say.
bool decide_dam(const Population& p, const Suggested& s, const Pool& pool, const Found& f, const GrandsireFit& fit,
                const GrandsireOptions& o, Decision& d) {
  const tav::Store& st = p.st;
  d.row = pool.dam;
  d.role = kSire;
  d.pass = 1;
  d.recorded = p.recnum[kSire][static_cast<size_t>(pool.dam)];
  d.suggested = d.recorded;
  d.rec = evidence(p, f.rec);
  const int32_t min_known = least_known(p, o);
  char note[160];
  auto describe_share = [&](const char* what, const Share& sh) {
    std::snprintf(note, sizeof note, "%s the maternal haplotype on %.3f of %d segments of %zu genotyped progeny", what,
                  sh.share(), sh.known, pool.progeny.size());
    d.note = note;
  };
  // A recorded sire without haplotypes cannot be tested: another is put in his
  // place only when the runner-up stands far behind (his relatives pass as well).
  const int32_t rr = p.row_of(d.recorded);
  const bool untested = d.recorded != 0 && (rr <= 0 || st.genoidx(rr) <= 0);
  const double margin = untested ? kWide * o.margin : o.margin;
  if (f.rec.g > 0) {
    if (f.rec.known < min_known) return false;
    if (f.rec.share() >= fit.relative()) {
      // His sons, sire and brothers reach a relative's level too: when he reaches
      // the cut, another male takes his place only when he shares more by the
      // wider margin; below it, by the margin.
      Share best, runner;
      ranked(p, s, f, pool.dam, best, runner, p.group(f.rec.g));
      const int32_t ref = reference_day(p, pool);
      const double lead = f.rec.share() >= fit.cut() ? kWide * o.margin : o.margin;
      if (best.g == 0 || best.known < min_known || best.share() < fit.cut() || best.share() - f.rec.share() < lead ||
          (runner.g != 0 && runner.known > 0 && best.share() - runner.share() < o.margin) || ref < 0 ||
          !p.dated(st.grow[static_cast<size_t>(best.g)])) {
        d.action = Action::confirmed;
        describe_share("shares", f.rec);
        return true;
      }
      d.cand = evidence(p, best);
      d.runner = evidence(p, runner);
      d.action = Action::replaced;
      d.suggested = p.num[static_cast<size_t>(adopt_row(p, best, ref))];
      describe_share("the candidate shares", best);
      return true;
    }
  }
  Share best, runner;
  ranked(p, s, f, pool.dam, best, runner);
  if (best.g == 0 || best.known < min_known || best.share() < fit.cut()) return false;
  d.cand = evidence(p, best);
  d.runner = evidence(p, runner);
  const int32_t ref = reference_day(p, pool);
  const int32_t br = st.grow[static_cast<size_t>(best.g)];
  d.action = Action::ambiguous;
  if (runner.g != 0 && runner.known > 0 && best.share() - runner.share() < margin) {
    if (untested) return false;
    d.note = "runner-up within the margin";
  } else if (ref < 0 || !p.dated(br)) {
    d.note = "birth order unknown";
  } else {
    d.action = d.recorded == 0 ? Action::added : Action::replaced;
    d.suggested = p.num[static_cast<size_t>(adopt_row(p, best, ref))];
    describe_share("the candidate shares", best);
  }
  if (d.action == Action::ambiguous && f.rec.g > 0) d.suggested = d.recorded;
  return true;
}

void dump(const Population& p, const std::vector<Pool>& pools, const std::vector<Found>& found) {
  const char* path = std::getenv("TAVREL_REPAIR_GSDUMP");
  if (path == nullptr) return;
  std::FILE* f = std::fopen(path, "w");
  if (f == nullptr) return;
  auto num = [&](const Share& s) { return s.g > 0 ? p.num[static_cast<size_t>(p.st.grow[static_cast<size_t>(s.g)])] : 0; };
  for (size_t i = 0; i < pools.size(); ++i) {
    const Found& x = found[i];
    std::fprintf(f, "%d %zu %d %.4f %d %d %d", p.num[static_cast<size_t>(pools[i].dam)], pools[i].progeny.size(),
                 x.known, x.known ? x.chance / x.known : 0.0, num(x.rec), x.rec.known, x.rec.shared);
    for (const Share& t : x.top) std::fprintf(f, " %d %d %d", num(t), t.known, t.shared);
    std::fputc('\n', f);
  }
  std::fclose(f);
}

}  // namespace

std::vector<Decision> grandsire_test(const Population& p, const Suggested& s, const SexSets& males,
                                     const GrandsireOptions& o, GrandsireFit& fit) {
  const std::vector<Pool> pools = dam_pools(p, s);
  const HalfSibs hs = half_sibs(p, s);
  std::vector<Found> found(pools.size());
  const int64_t np = static_cast<int64_t>(pools.size());
  // Dams in the order of the males born before them: each thread then counts the
  // carriers born before a dam by going on from the dam before. Each dam's figures
  // are her own.
  std::vector<int32_t> upto(pools.size());
  for (size_t i = 0; i < pools.size(); ++i) upto[i] = males_before(p, males, o, pools[i]);
  std::vector<int32_t> order(pools.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](int32_t a, int32_t b) { return upto[static_cast<size_t>(a)] < upto[static_cast<size_t>(b)]; });
  const int32_t least = least_known(p, o);
#pragma omp parallel
  {
    Scratch w;
    CarriersBefore before;
#pragma omp for schedule(dynamic, 16)
    for (int64_t k = 0; k < np; ++k) {
      const size_t i = static_cast<size_t>(order[static_cast<size_t>(k)]);
      count_before(p, males, upto[i], before);
      examine(p, s, hs, males, pools[i], static_cast<int32_t>(i) + 1, upto[i], least, before, w, found[i]);
    }
  }
  dump(p, pools, found);
  fit_levels(found, o, fit);
  std::vector<Decision> out;
  for (size_t i = 0; i < pools.size(); ++i) {
    Decision d;
    if (decide_dam(p, s, pools[i], found[i], fit, o, d)) out.push_back(std::move(d));
  }
  return out;
}

std::string describe(const GrandsireFit& f) {
  char b[256];
  std::snprintf(b, sizeof b,
                "sires of dams without haplotypes: %lld dams with a recorded sire with haplotypes, %lld fitted: "
                "right sire shares %.3f of the maternal haplotypes, a relative %.3f, any male %.3f\n",
                static_cast<long long>(f.dams), static_cast<long long>(f.fitted), f.right, f.relative(), f.chance);
  return b;
}

}  // namespace trep
