// Dam search, the last step of an animal whose recorded dam was not accepted: with
// a maternal grandsire at hand his daughters older than the animal are tried and the
// first that matches well is the dam; without one every suitable female is tried and
// each that matches well is reported, clones met on the way included.
#include <algorithm>

#include "search/fast/birthvec.h"
#include "search/report.h"
#include "search/score.h"
#include "search/thresholds.h"
#include "store/progeny.h"

namespace tav {

namespace {

// The candidate's own base: its homozygous segments plus the autosomal ones.
float candbase(const Store& st, int32_t kgi) {
  return static_cast<float>(st.nhomo[static_cast<size_t>(kgi)] + st.xseg - 1);
}

// The smallest count whose percentage of `base` is above kDamFound, computed as the
// tests compute it; a candidate with a smaller count is no dam, and no clone on the
// sib scale either (kCloneAbove is as high on half the scale).
int32_t dam_need(float base) {
  int32_t c = std::max(static_cast<int32_t>(kDamFound / 100.0f * base) - 2, 0);
  while (c > 0 && par_pct(c - 1, base) > kDamFound) --c;
  while (!(par_pct(c, base) > kDamFound)) ++c;
  return c;
}


// The dam count of candidate kgi, exact when it reaches the dam threshold; below it
// when the candidate can be no dam (the traced animal gets every count exactly).
template <class T>
int32_t dam_count(const Ctx& c, const HapView<T>& hv, int32_t kgi, bool exact) {
  if (exact || c.rows == nullptr || c.n <= 0) return hv.equal(kgi);
  return hv.equal_atleast(kgi, c.rows->homo_of(kgi), dam_need(candbase(c.st, kgi)));
}

// The first kAheadBytes of both runs of index kgi, fetched ahead of their use: what
// the bounded count reads of most daughters (two blocks of a 16-bit table).
constexpr size_t kAheadBytes = 512;
// Daughters ahead whose runs are asked for.
constexpr ptrdiff_t kAheadDaughters = 4;

template <class T>
void prefetch_runs(const Store& st, int32_t kgi) {
  const char* a = reinterpret_cast<const char*>(st.runs<T>(kgi, 1));
  const char* b = reinterpret_cast<const char*>(st.runs<T>(kgi, 1) + st.hapstride);
  for (size_t i = 0; i < kAheadBytes; i += 64) {
    __builtin_prefetch(a + i);
    __builtin_prefetch(b + i);
  }
}

// The verdict on a dam `found` among the daughters, against the recorded dam d.
void found_dam(Ctx& c, int32_t found, float pct) {
  const Store& st = c.st;
  Anim& a = c.a;
  Verdict& v = a.verdict;
  const int32_t d = st.dam(a.self.row);  // the dam recorded in the pedigree, even when rejected
  if (d == 0) {
    v.damcode = DamCode::k0;
    v.code = Code::kAdd;
  } else if (d == found) {
    v.damcode = DamCode::kP;
    v.code = Code::kFix;
  } else if (st.typed[static_cast<size_t>(st.genoidx(d))] <= 0) {
    v.damcode = DamCode::kP;
    v.code = Code::kSub;
  } else {
    v.damcode = DamCode::kG;
    v.code = Code::kFix;
  }
  writematch(c.out.extra, st, a, Tag::kDam3, d, found, 0, 0, kExpParent, 0.0f, pct, 0.0f, 0.0f);
  writematch114(c.out.con, st, a, Tag::kDam3, d, found, st.sire(found), st.dam(found), kExpParent, pct);
}

// Daughters of m, highest row first; the first above kDamFound is the dam.
template <class T>
void daughter_search(Ctx& c, int32_t m, const HapView<T>& hv) {
  const Store& st = c.st;
  const Anim& a = c.a;
  const bool example = a.self.example;
  if (example) trace_dam_search(c.out.con, true);
  const uint64_t born = st.birthkey[static_cast<size_t>(a.self.row)];
  int32_t found = 0;
  float pct = 0.0f;
  // Daughter k with haplotypes (index kgi): false when she is the dam.
  auto examine = [&](int32_t k, int32_t kgi, uint64_t kborn) {
    if (kborn >= born || k == a.self.row || k == a.primed.dam) return true;
    const int32_t count = dam_count(c, hv, kgi, example);
    if (example) trace_share(c.out.con, st, k, seg_pct(count, c.n));
    const float p = par_pct(count, candbase(st, kgi));
    if (!(p > kDamFound)) return true;
    found = k;
    pct = p;
    return false;
  };
  if (c.rows != nullptr && !example) {
    // The walk's daughters with haplotypes, listed before the search. The runs of
    // the daughter a few places ahead are asked for early: each daughter's runs lie
    // elsewhere in the table, and their first lines would otherwise be waited for.
    const ScanRow* const beg = c.rows->daughters.begin(m);
    const ScanRow* const end = c.rows->daughters.end(m);
    const Sketches& sk = c.rows->sketch;
    const int64_t first = sk.of(m);
    if (first >= 0) {
      // A sire with many daughters: only those whose sketch leaves them a chance.
      uint8_t* wb = c.w.fast.sketch.data();
      sketch_numbers(hv.w1, hv.w2, sk.segs, wb);
      int64_t block = -1;
      uint32_t alive = 0;
      for (const ScanRow* r = beg; r != end; ++r) {
        if (r->born >= born) continue;  // (examine passes over her too)
        const int64_t i = r - beg;
        if (i / kSketchLanes != block) {
          block = i / kSketchLanes;
          alive = sketch_alive(sk, first + block, wb, hv.rest);
        }
        if (((alive >> (i % kSketchLanes)) & 1u) == 0) continue;
        if (!examine(r->row, r->gi, r->born)) break;
      }
    } else {
      for (const ScanRow* r = beg; r != end; ++r) {
        if (end - r > kAheadDaughters) prefetch_runs<T>(st, r[kAheadDaughters].gi);
        if (!examine(r->row, r->gi, r->born)) break;
      }
    }
  } else {
    walk_progeny(st, m, 3, [&](int32_t k) {
      if (example) trace_daughter(c.out.con, st, k);
      const int32_t kgi = st.genoidx(k);
      return kgi == 0 || examine(k, kgi, st.birthkey[static_cast<size_t>(k)]);
    });
  }
  if (found != 0) found_dam(c, found, pct);
}

// Every suitable female born at least a year before the animal.
template <class T>
void female_search(Ctx& c, const HapView<T>& hv) {
  const Store& st = c.st;
  Anim& a = c.a;
  Verdict& v = a.verdict;
  const int32_t row = a.self.row;
  const bool example = a.self.example;
  a.limit.biryr = birth_year(st.birth_ptr(row));
  year_date(st.birth_ptr(row), a.limit.biryr - 1, a.limit.birthvec);
  const uint64_t limit = date_key(a.limit.birthvec);
  const int32_t siredam = st.dam(a.rec.sire);
  const int32_t recdam = st.dam(row);
  const int32_t mgdp = a.primed.mgd;
  const int32_t clonea = st.gclone[static_cast<size_t>(a.self.gi)];
  const Code damverdict = v.damstatus == -1 ? Code::kFix : (v.damcode == DamCode::k0 ? Code::kAdd : Code::kSug);
  const SetCounts counts = female_counts(c.rows, c.w.fast, c.runs(), a.self.maxsearch, limit, !example);
  auto visit = [&](const ScanRow& r, bool fixed, int32_t pos) {
    const int32_t k = r.row;
    if (!fixed || r.born > limit || k == mgdp || k == siredam || r.dam == mgdp) return;
    const int32_t kgi = r.gi;
    // Clones listed together are reported whatever their count.
    const int32_t cloneb = st.gclone[static_cast<size_t>(kgi)];
    const bool listed = clonea != 0 && cloneb != 0;
    // A female whose block was left uncounted is no dam and no clone.
    if (counts.below(pos) && !example && !listed) {
      v.code = damverdict;
      return;
    }
    const int32_t count = counts.has(pos) ? counts[pos] : dam_count(c, hv, kgi, example || listed);
    if (example) trace_share(c.out.con, st, k, seg_pct(count, c.n));
    const float base = candbase(st, kgi);
    const float pct50 = sib_pct(count, base);
    const float pct100 = par_pct(count, base);
    float expected = kExpParent;
    if (pct50 > kCloneAbove || listed) {
      v.code = clonea == 0 ? Code::kAdd : (pct50 < kCloneAbove && cloneb != 0 ? Code::kDel : Code::kOk);
      writematch(c.out.extra, st, a, Tag::kClon, k, 0, 0, 0, kExpClone, pct50, 0.0f, 0.0f, 0.0f);
      expected = kExpClone;
    } else {
      v.code = damverdict;
      // A female by the animal's own sire is a half-sister, not its dam.
      if (pct100 > kDamFound && r.sire != a.rec.sire) {
        writematch(c.out.extra, st, a, Tag::kDam4, a.primed.dam, k, 0, 0, kExpParent, 0.0f, pct100, 0.0f, 0.0f);
        writematch114(c.out.con, st, a, Tag::kDam4, recdam, k, 0, 0, kExpParent, pct100);
      }
    }
    if (example) writematch114(c.out.con, st, a, Tag::kDam4, recdam, k, 0, 0, expected, pct100);
  };
  // Her sire unknown or without haplotypes.
  auto female = [&st](int32_t k) { return st.sex(k) == 'F' && st.genoidx(st.sire(k)) == 0; };
  visit_rows(st, c.rows != nullptr ? &c.rows->females : nullptr, female, a.self.maxsearch, 0, visit);
}

template <class T>
void search_t(Ctx& c, int32_t m) {
  const HapView<T> hv = hapview<T>(c.st, c.w.fast, c.runs());
  if (m < 1) {
    female_search(c, hv);
  } else {
    daughter_search(c, m, hv);
  }
}

}  // namespace

int32_t dam_need_of(const Store& st, int32_t kgi) { return dam_need(candbase(st, kgi)); }

void dam_search(Ctx& c, int32_t m) {
  const Store& st = c.st;
  Anim& a = c.a;
  const int32_t n = c.n;
  a.verdict.code = Code::kOk;
  if (a.verdict.damstatus == 1) return;
  // Daughters known only from the population pedigree (-1) count as none.
  if (m >= 1 && st.lastp(3, m) <= 0) return;

  // Start again from the animal's own haplotypes, without the accepted sire's side.
  if (n > 0) load_workhap(st, c.w, a.self.gi, n);
  const int32_t siregi = st.genoidx(a.rec.sire);
  if (a.verdict.sirestatus == 1 && a.rec.sire > 0 && siregi > 0) {
    std::fill(c.w.hapside.begin(), c.w.hapside.end(), 0);
    scoreparent(st, c.w, a.self.gi, siregi, true, n);
  }

  if (a.self.example) trace_dam_search(c.out.con, false);
  if (st.narrow) {
    search_t<int16_t>(c, m);
  } else {
    search_t<int32_t>(c, m);
  }
}

}  // namespace tav
