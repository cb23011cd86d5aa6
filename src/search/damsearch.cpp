// Dam search, the last step of an animal whose recorded dam was not accepted: with
// a maternal grandsire at hand his daughters older than the animal are tried and the
// first that matches well is the dam; without one every suitable female is tried and
// each that matches well is reported, clones met on the way included.
#include <algorithm>

#include "input/linking.h"
#include "search/ancpct.h"
#include "search/birthvec.h"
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

void set_damcode(Anim& a, const char* code) {
  a.damcode[0] = code[0];
  a.damcode[1] = code[1];
}

// Daughters of m, highest row first; the first above 80 is the dam.
void daughter_search(Ctx& c, int32_t m) {
  const Store& st = c.st;
  Anim& a = c.a;
  if (a.example) trace(c, "   searching for DAM3");
  const uint64_t born = st.birthkey[static_cast<size_t>(a.row)];
  int32_t found = 0;
  float pct = 0.0f;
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
    if (g == 0 || st.birthkey[static_cast<size_t>(k)] >= born || k == a.row || k == a.damp) return true;
    const int32_t count = damcount(st, c.w, g, c.n);
    if (a.example) trace_count(c, k, count);
    const float p = 100.0f * static_cast<float>(count) / candbase(st, g);
    if (!(p > 80.0f)) return true;
    found = k;
    pct = p;
    return false;
  });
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
void female_search(Ctx& c) {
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
  for (int32_t k = 1; k <= a.maxsearch; ++k) {
    const int32_t g = st.genoidx(k);
    if (g <= 0) continue;
    const int32_t ks = st.sire(k);
    if (st.genoidx(ks) != 0 || st.sex(k) != 'F' || st.birthkey[static_cast<size_t>(k)] > limit ||
        k == a.mgdp || k == siredam || st.dam(k) == a.mgdp) {
      continue;
    }
    const int32_t count = damcount(st, c.w, g, c.n);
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
      if (pct100 > 80.0f && ks != a.sire) {
        writematch(c.out.extra, st, a, " DAM4 ", a.damp, k, 0, 0, 90.0f, 0.0f, pct100, 0.0f, 0.0f);
        writematch114(c.out.con, st, a, " DAM4 ", recdam, k, 0, 0, 90.0f, pct100);
      }
    }
    if (a.example) writematch114(c.out.con, st, a, " DAM4 ", recdam, k, 0, 0, expected, pct100);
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
  if (n > 0) {
    std::copy_n(st.hapline(a.gi, 1), n, c.w.w1());
    std::copy_n(st.hapline(a.gi, 2), n, c.w.w2());
  }
  const int32_t sireg = st.genoidx(a.sire);
  if (a.sirestatus == 1 && a.sire > 0 && sireg > 0) {
    std::fill(c.w.hapside.begin(), c.w.hapside.end(), 0);
    scoreparent(st, c.w, a.gi, sireg, true, n);
  }

  if (a.example) trace(c, "   searching for dam");
  if (m < 1) {
    female_search(c);
  } else {
    daughter_search(c, m);
  }
}

}  // namespace tav
