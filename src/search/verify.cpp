// Parent verification: the recorded dam and sire against the animal's own
// haplotypes, and the recorded maternal grandsire against what the sire leaves.
//
// Percentages are single precision, formed left to right as (100 * count) / base,
// and compared with single-precision thresholds. A percentage that is not a number
// (no autosomal and no homozygous segment) is below no threshold, so the parent
// stands.
#include <algorithm>

#include "search/report.h"
#include "search/score.h"
#include "search/steps.h"

namespace tav {

namespace {

constexpr float kDamMin = 40.0f;
constexpr float kSireMin = 60.0f;
constexpr float kMgsWarn = 0.25f;

void clear_sides(Work& w) { std::fill(w.hapside.begin(), w.hapside.end(), 0); }

}  // namespace

void check_dam(Ctx& c) {
  const Store& st = c.st;
  Anim& a = c.a;
  if (a.dam <= 0) return;
  const int32_t dg = st.genoidx(a.dam);
  if (dg <= 0) return;
  clear_sides(c.w);
  const int32_t count = scoreparent(st, c.w, a.gi, dg, false, c.n);
  const float pct = 100.0f * static_cast<float>(count) / a.matchbase;
  if (pct < kDamMin) {
    a.set_code("DEL ");
    writematch(c.out.extra, st, a, " DAM1 ", a.dam, 0, 0, 0, 90.0f, pct, 0.0f, 0.0f, 0.0f);
    writeverdict(c.out.con, st, a.row, a.dam, " DAM1 match only ", pct, kExp90);
    empty_line(c.out.con);
    a.damstatus = -1;
    a.dam = 0;
  } else {
    a.damstatus = 1;
  }
}

void check_sire(Ctx& c) {
  const Store& st = c.st;
  Anim& a = c.a;
  if (a.sire <= 0) {
    a.set_kind("SIRE");
    a.sirestatus = 0;
    return;
  }
  const int32_t sg = st.genoidx(a.sire);
  if (sg <= 0) {
    a.set_kind("PGS ");
    a.sirestatus = 0;
    return;
  }
  clear_sides(c.w);
  const int32_t count = scoreparent(st, c.w, a.gi, sg, true, c.n);
  const float pct = 100.0f * static_cast<float>(count) / a.matchbase;
  if (pct < kSireMin) {
    writeverdict(c.out.con, st, a.row, a.sire, " SIRE1 match only ", pct, kExp90);
    empty_line(c.out.con);
    a.sire = 0;
    a.sirestatus = -1;
    a.set_kind("SIRE");
    // The rejected sire explains nothing: the working copy is whole again.
    load_workhap(st, c.w, a.gi, c.n);
  } else {
    a.sirestatus = 1;
    a.set_kind("MGS ");
  }
}

void check_mgs(Ctx& c) {
  const Store& st = c.st;
  Anim& a = c.a;
  // A rejected or missing parent is row 0, whose own parents are 0.
  a.mgs = st.parent(1, a.dam);
  a.pgs = st.parent(1, a.sire);
  a.mgd = st.parent(2, a.dam);
  const bool recorded = (a.kind_is("MGS ") && a.mgs > 0) || (a.kind_is("PGS ") && a.pgs > 0);
  a.set_code(recorded ? " P  " : " 0  ");
  a.mgsmatch = 0;
  a.traceflag = 0;
  a.ancmatch = 0;
  const int32_t mg = st.genoidx(a.mgs);
  if (mg <= 0) return;
  clear_sides(c.w);
  a.mgsmatch = scorework(st, c.w, mg, c.n);
  const float nseg = static_cast<float>(c.n);
  if (static_cast<float>(a.mgsmatch) < kMgsWarn * nseg) {
    const float pct = 100.0f * static_cast<float>(a.mgsmatch) / nseg;
    writeverdict(c.out.con, st, a.row, a.mgs, " MGS  match only ", pct, kExp45);
    a.traceflag = 1;
  }
}

}  // namespace tav
