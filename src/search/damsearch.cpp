// Dam search, the last step of an animal whose recorded dam was not accepted: with
// a maternal grandsire at hand his daughters older than the animal are tried and the
// first that matches well is the dam; without one every suitable female is tried and
// each that matches well is reported, clones met on the way included.
#include <algorithm>

#include "store/progeny.h"
#include "search/ancpct.h"
#include "search/fast/birthvec.h"
#include "search/fast/hapview.h"
#include "search/fast/malecounts.h"
#include "search/report.h"
#include "search/score.h"
#include "search/steps.h"
#include "text/format.h"

namespace tav {

namespace {

// The candidate's own base: its homozygous segments plus the autosomal ones.
float candbase(const Store& st, int32_t g) {
  return static_cast<float>(st.nhomo[static_cast<size_t>(g)] + st.xseg - 1);
}

// The smallest count whose percentage of `base` is above 80, computed as the tests
// compute it (single precision); a candidate with a smaller count is no dam, and no
// clone on the 50-scale either.
int32_t dam_need(float base) {
  int32_t c = std::max(static_cast<int32_t>(0.8f * base) - 2, 0);
  while (c > 0 && 100.0f * static_cast<float>(c - 1) / base > 80.0f) --c;
  while (!(100.0f * static_cast<float>(c) / base > 80.0f)) ++c;
  return c;
}

// The dam count of candidate g, exact when it reaches the dam threshold; below it
// when the candidate can be no dam (the traced animal gets every count exactly).
template <class T>
int32_t dam_count(const Ctx& c, const HapView<T>& hv, int32_t g, bool exact) {
  if (exact || c.rows == nullptr || c.n <= 0) return hv.equal(g);
  return hv.equal_atleast(g, c.rows->homo_of(g), dam_need(candbase(c.st, g)));
}

void trace(Ctx& c, std::string_view what) {
  c.out.con.append(FreeLine().text("Example ").text(kExampleId).text(what).line());
}

void trace_count(Ctx& c, int32_t k, int32_t count) {
  c.out.con.append(FreeLine()
                       .text("Example ")
                       .text(kExampleId)
                       .text(" ")
                       .text(c.st.animid(k))
                       .text(" ")
                       .real(seg_pct(count, c.n))
                       .line());
}

// The first kAheadBytes of both runs of index g, fetched ahead of their use: what
// the bounded count reads of most daughters (two blocks of a 16-bit table).
constexpr size_t kAheadBytes = 512;
// Daughters ahead whose runs are asked for.
constexpr ptrdiff_t kAheadDaughters = 4;

template <class T>
void prefetch_runs(const Store& st, int32_t g) {
  const char* a = reinterpret_cast<const char*>(st.runs<T>(g, 1));
  const char* b = reinterpret_cast<const char*>(st.runs<T>(g, 1) + st.hapstride);
  for (size_t i = 0; i < kAheadBytes; i += 64) {
    __builtin_prefetch(a + i);
    __builtin_prefetch(b + i);
  }
}

void set_damcode(Anim& a, const char* code) {
  a.damcode[0] = code[0];
  a.damcode[1] = code[1];
}

// Daughters of m, highest row first; the first above 80 is the dam.
template <class T>
void daughter_search(Ctx& c, int32_t m, const HapView<T>& hv) {
  const Store& st = c.st;
  Anim& a = c.a;
  if (a.example) trace(c, "   searching for DAM3");
  const uint64_t born = st.birthkey[static_cast<size_t>(a.row)];
  int32_t found = 0;
  float pct = 0.0f;
  // Daughter k with haplotypes (index g): false when she is the dam.
  auto examine = [&](int32_t k, int32_t g, uint64_t kborn) {
    if (kborn >= born || k == a.row || k == a.damp) return true;
    const int32_t count = dam_count(c, hv, g, a.example);
    if (a.example) trace_count(c, k, count);
    const float p = 100.0f * static_cast<float>(count) / candbase(st, g);
    if (!(p > 80.0f)) return true;
    found = k;
    pct = p;
    return false;
  };
  if (c.rows != nullptr && !a.example) {
    // The walk's daughters with haplotypes, listed before the search. The runs of
    // the daughter a few places ahead are asked for early: each daughter's runs lie
    // elsewhere in the table, and their first lines would otherwise be waited for.
    const ScanRow* const end = c.rows->daughters.end(m);
    for (const ScanRow* r = c.rows->daughters.begin(m); r != end; ++r) {
      if (end - r > kAheadDaughters) prefetch_runs<T>(st, r[kAheadDaughters].g);
      if (!examine(r->row, r->g, r->born)) break;
    }
  } else {
    walk_progeny(st, m, 3, [&](int32_t k) {
      if (a.example) {
        c.out.con.append(FreeLine()
                             .text("Example ")
                             .text(kExampleId)
                             .text(" ")
                             .text(st.animid(k))
                             .text(" checking sibs for dam")
                             .line());
      }
      const int32_t g = st.genoidx(k);
      return g == 0 || examine(k, g, st.birthkey[static_cast<size_t>(k)]);
    });
  }
  if (found == 0) return;

  const int32_t d = st.dam(a.row);  // the dam recorded in the pedigree, even when rejected
  if (d == 0) {
    set_damcode(a, " 0");
    a.set_code("ADD ");
  } else if (d == found) {
    set_damcode(a, " P");
    a.set_code("FIX ");
  } else if (st.typed[static_cast<size_t>(st.genoidx(d))] <= 0) {
    set_damcode(a, " P");
    a.set_code("SUB ");
  } else {
    set_damcode(a, " G");
    a.set_code("FIX ");
  }
  writematch(c.out.extra, st, a, " DAM3 ", d, found, 0, 0, 90.0f, 0.0f, pct, 0.0f, 0.0f);
  writematch114(c.out.con, st, a, " DAM3 ", d, found, st.sire(found), st.dam(found), 90.0f, pct);
}

// Every suitable female born at least a year before the animal.
template <class T>
void female_search(Ctx& c, const HapView<T>& hv) {
  const Store& st = c.st;
  Anim& a = c.a;
  a.biryr = birth_year(st.birth_ptr(a.row));
  year_date(st.birth_ptr(a.row), a.biryr - 1, a.birthvec);
  const uint64_t limit = date_key(a.birthvec);
  const int32_t siredam = st.dam(a.sire);
  const int32_t recdam = st.dam(a.row);
  const int32_t clonea = st.gclone[static_cast<size_t>(a.gi)];
  const bool nodam = a.damcode[0] == ' ' && a.damcode[1] == '0';
  const char* damverdict = a.damstatus == -1 ? "FIX " : (nodam ? "ADD " : "SUG ");
  const SetCounts counts = female_counts(c, limit);
  auto visit = [&](const ScanRow& r, bool fixed, int32_t pos) {
    const int32_t k = r.row;
    if (!fixed || r.born > limit || k == a.mgdp || k == siredam || r.dam == a.mgdp) return;
    const int32_t g = r.g;
    // Clones listed together are reported whatever their count.
    const bool listed = clonea != 0 && st.gclone[static_cast<size_t>(g)] != 0;
    const int32_t count = counts.has(pos) ? counts[pos] : dam_count(c, hv, g, a.example || listed);
    if (a.example) trace_count(c, k, count);
    const float base = candbase(st, g);
    const float pct50 = 50.0f * static_cast<float>(count) / base;
    const float pct100 = 100.0f * static_cast<float>(count) / base;
    const int32_t cloneb = st.gclone[static_cast<size_t>(g)];
    float expected = 90.0f;
    if (pct50 > 80.0f || (clonea != 0 && cloneb != 0)) {
      a.set_code(clonea == 0 ? "ADD " : (pct50 < 80.0f && cloneb != 0 ? "DEL " : "OK  "));
      writematch(c.out.extra, st, a, " CLON ", k, 0, 0, 0, 100.0f, pct50, 0.0f, 0.0f, 0.0f);
      expected = 100.0f;
    } else {
      a.set_code(damverdict);
      // A female by the animal's own sire is a half-sister, not its dam.
      if (pct100 > 80.0f && r.sire != a.sire) {
        writematch(c.out.extra, st, a, " DAM4 ", a.damp, k, 0, 0, 90.0f, 0.0f, pct100, 0.0f, 0.0f);
        writematch114(c.out.con, st, a, " DAM4 ", recdam, k, 0, 0, 90.0f, pct100);
      }
    }
    if (a.example) writematch114(c.out.con, st, a, " DAM4 ", recdam, k, 0, 0, expected, pct100);
  };
  // Her sire unknown or without haplotypes.
  auto female = [&st](int32_t k) { return st.sex(k) == 'F' && st.genoidx(st.sire(k)) == 0; };
  visit_rows(st, c.rows != nullptr ? &c.rows->females : nullptr, female, a.maxsearch, 0, visit);
}

template <class T>
void search_t(Ctx& c, int32_t m) {
  const HapView<T> hv = hapview<T>(c.st, c.w, c.n);
  if (m < 1) {
    female_search(c, hv);
  } else {
    daughter_search(c, m, hv);
  }
}

}  // namespace

void dam_search(Ctx& c, int32_t m) {
  const Store& st = c.st;
  Anim& a = c.a;
  const int32_t n = c.n;
  a.set_code("OK  ");
  if (a.damstatus == 1) return;
  // Daughters known only from the population pedigree (-1) count as none.
  if (m >= 1 && st.lastp(3, m) <= 0) return;

  // Start again from the animal's own haplotypes, without the accepted sire's side.
  if (n > 0) load_workhap(st, c.w, a.gi, n);
  const int32_t sireg = st.genoidx(a.sire);
  if (a.sirestatus == 1 && a.sire > 0 && sireg > 0) {
    std::fill(c.w.hapside.begin(), c.w.hapside.end(), 0);
    scoreparent(st, c.w, a.gi, sireg, true, n);
  }

  if (a.example) trace(c, "   searching for dam");
  if (st.narrow) {
    search_t<int16_t>(c, m);
  } else {
    search_t<int32_t>(c, m);
  }
}

}  // namespace tav
