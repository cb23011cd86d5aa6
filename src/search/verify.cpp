// Parent verification: the recorded dam and sire against the animal's own
// haplotypes, and the recorded maternal grandsire against what the sire leaves.
#include <algorithm>

#include "search/report.h"
#include "search/score.h"
#include "search/thresholds.h"

namespace tav {

namespace {

// Zeroes all of hapside before each scoring call, so no mark from an earlier check carries over.
void clear_sides(Work& w) { std::fill(w.hapside.begin(), w.hapside.end(), 0); }

}  // namespace

// Returns with nothing changed when no dam is recorded or she has no haplotypes. Example: count 38
// with matchbase 100 gives 38.0, below 40, so she is rejected. A share of 0/0 fails the test and
// she stands.
void check_dam(Ctx& c) {
  const Store& st = c.st;
  Anim& a = c.a;
  if (a.rec.dam <= 0) return;
  const int32_t damgi = st.genoidx(a.rec.dam);
  if (damgi <= 0) return;
  clear_sides(c.w);
  const int32_t count = scoreparent(st, c.w, a.self.gi, damgi, false, c.n);
  const float pct = par_pct(count, a.self.matchbase);
  if (pct < kDamKeep) {
    a.verdict.code = Code::kDel;
    writematch(c.out.extra, st, a, Tag::kDam1, a.rec.dam, 0, 0, 0, kExpParent, pct, 0.0f, 0.0f, 0.0f);
    writeverdict(c.out.con, st, a.self.row, a.rec.dam, Notice::kDam1Only, pct);
    empty_line(c.out.con);
    a.verdict.damstatus = -1;
    a.rec.dam = 0;
  } else {
    a.verdict.damstatus = 1;
  }
}

void check_sire(Ctx& c) {
  const Store& st = c.st;
  Anim& a = c.a;
  Verdict& v = a.verdict;
  // With no sire, kind becomes kSire. With a sire lacking haplotypes it becomes kPgs, so check_mgs
  // then counts the sire's own sire as the recorded grandsire.
  if (a.rec.sire <= 0) {
    v.kind = Kind::kSire;
    v.sirestatus = 0;
    return;
  }
  const int32_t siregi = st.genoidx(a.rec.sire);
  if (siregi <= 0) {
    v.kind = Kind::kPgs;
    v.sirestatus = 0;
    return;
  }
  clear_sides(c.w);
  const int32_t count = scoreparent(st, c.w, a.self.gi, siregi, true, c.n);
  const float pct = par_pct(count, a.self.matchbase);
  // Example: 59 of matchbase 100 gives 59.0, below 60. Unlike the dam check, this writes no report
  // line and leaves the verdict code unchanged.
  if (pct < kSireKeep) {
    writeverdict(c.out.con, st, a.self.row, a.rec.sire, Notice::kSire1Only, pct);
    empty_line(c.out.con);
    a.rec.sire = 0;
    v.sirestatus = -1;
    v.kind = Kind::kSire;
    // The rejected sire explains nothing: the working copy is whole again.
    load_workhap(st, c.w, a.self.gi, c.n);
  } else {
    v.sirestatus = 1;
    v.kind = Kind::kMgs;
  }
}

// The MGS is scored against workhap as check_sire left it: without the accepted sire's matched
// sides, or whole after a rejection. The score uses rec.mgs whatever the kind.
void check_mgs(Ctx& c) {
  const Store& st = c.st;
  Anim& a = c.a;
  Verdict& v = a.verdict;
  // A rejected or missing parent is row 0, whose own parents are 0.
  a.rec.mgs = st.sire(a.rec.dam);
  a.rec.pgs = st.sire(a.rec.sire);
  a.rec.mgd = st.dam(a.rec.dam);
  const bool recorded = (v.kind == Kind::kMgs && a.rec.mgs > 0) || (v.kind == Kind::kPgs && a.rec.pgs > 0);
  v.code = recorded ? Code::kP : Code::kNone;
  v.mgsmatch = 0;
  v.traceflag = 0;
  v.ancmatch = 0;
  const int32_t mgsgi = st.genoidx(a.rec.mgs);
  if (mgsgi <= 0) return;
  clear_sides(c.w);
  v.mgsmatch = scorework(st, c.w, mgsgi, c.n);
  // Example: with n = 40 the bar is 10.0, so a count of 9 is reported at 22.5 and sets traceflag.
  if (!at_least(v.mgsmatch, kMgsWarn, c.n)) {
    writeverdict(c.out.con, st, a.self.row, a.rec.mgs, Notice::kMgsOnly, seg_pct(v.mgsmatch, c.n));
    v.traceflag = 1;
  }
}

}  // namespace tav
