// Sire, paternal-grandsire and maternal-grandsire verdicts on the three best
// candidates of the scan, their report and console lines, and the hand-over of
// the animal with its working MGS.
#include "search/report.h"
#include "search/thresholds.h"

namespace tav {

namespace {

bool typed_row(const Store& st, int32_t r) {
  return st.typed[static_cast<size_t>(st.genoidx(r))] > 0;
}

// The rank code of a recorded relative among the three best; false when it is
// not one of them.
bool set_rank(Verdict& v, int32_t r) {
  const int i = v.best.rank_of(r);
  if (i < 0) return false;
  v.code = rank_code(i);
  return true;
}

// A sire or PGS line: the three best on the parent scale.
void parent_line(Ctx& c, Tag tag, int32_t anc, float expected) {
  const Anim& a = c.a;
  const Verdict& v = a.verdict;
  const float base = a.self.matchbase;
  const float pct[3] = {par_pct(v.best.cnt[0], base), par_pct(v.best.cnt[1], base), par_pct(v.best.cnt[2], base)};
  writematch(c.out.extra, c.st, a, tag, anc, v.best, expected, par_pct(v.ancmatch, base), pct);
}

// Sire search: true when a sire was found (the animal goes to the dam search);
// otherwise the search becomes a PGS verdict.
bool sire_verdict(Ctx& c) {
  Anim& a = c.a;
  Verdict& v = a.verdict;
  const int32_t recsire = c.st.sire(a.self.row);  // recorded, even when rejected
  if (par_pct(v.best.cnt[0], a.self.matchbase) >= kSireFound) {
    v.code = v.sirestatus == -1 ? Code::kFix : Code::kAdd;
    parent_line(c, Tag::kSire, recsire, kExpParent);
    if (v.sirestatus == 0) v.sirestatus = 1;
    return true;
  }
  if (v.sirestatus == -1) {
    v.code = v.best.rank_of(recsire) >= 0 ? Code::kLow : Code::kDel;
    parent_line(c, Tag::kSire, recsire, kExpParent);
  }
  v.kind = Kind::kPgs;
  v.code = a.rec.pgs > 0 ? Code::kP : Code::kNone;
  v.ancmatch = 0;
  return false;
}

// PGS verdict: true when the animal goes to the dam search, false when the MGS
// verdict follows (no candidate shares a segment, and the code tells something).
bool pgs_verdict(Ctx& c) {
  const Store& st = c.st;
  Anim& a = c.a;
  Verdict& v = a.verdict;
  const int32_t pgs = a.rec.pgs;
  if (pgs > 0) set_rank(v, pgs);
  if (!at_least(v.ancmatch, kPgsKeep, c.n) && st.genoidx(pgs) > 0) v.code = Code::kDel;
  const bool found = par_pct(v.best.cnt[0], a.self.matchbase) >= kSireFound;
  if (found) v.code = Code::kFix;
  if (v.sirestatus == 0) v.sirestatus = 1;
  const bool plain = v.code == Code::kP || v.code == Code::kNone;
  if (plain) v.ancmatch = 0;
  if (v.best.row[0] > 0) {
    if (found) {
      parent_line(c, Tag::kSire, a.rec.sire, kExpGrand);
    } else {
      parent_line(c, Tag::kPgs, pgs, kExpGrand);
    }
    return true;
  }
  return plain;
}

void set_mgs_code(Ctx& c) {
  const Store& st = c.st;
  Anim& a = c.a;
  Verdict& v = a.verdict;
  const int32_t n = c.n;
  const int32_t mgs = a.primed.mgs;
  const bool mgs_kind = v.kind == Kind::kMgs;
  if (mgs <= 0) {
    v.code = mgs_kind && clear_winner(v.best, n) ? Code::kAdd : Code::kNone;
  } else if (st.genoidx(mgs) <= 0) {
    const bool sub =
        mgs_kind && at_least(v.best.cnt[0], kSubShare, n) && above(v.best.cnt[0], kSubRatio, v.best.cnt[1]);
    v.code = sub ? Code::kSub : Code::kP;
  } else if (!set_rank(v, mgs)) {
    if (mgs_kind && clear_winner(v.best, n)) {
      v.code = Code::kFix;
    } else {
      v.code = at_least(v.mgsmatch, kMgsWarn, n) ? Code::kRank4 : Code::kDel;
    }
  }
}

void mgs_console(Ctx& c) {
  Anim& a = c.a;
  Verdict& v = a.verdict;
  const int32_t n = c.n;
  const int32_t row = a.self.row;
  if (!at_least(v.best.cnt[0], kMgsShown, n) || v.best.row[0] == a.primed.mgs) return;
  const bool winner = clear_winner(v.best, n);
  if (!winner && a.primed.mgs <= 0) return;
  writeverdict(c.out.con, c.st, row, v.best.row[0], winner ? Notice::kMgsFound : Notice::kMgs1st,
               seg_pct(v.best.cnt[0], n));
  v.traceflag = winner ? 2 : 3;
  if (v.best.cnt[1] > 0) {
    writeverdict(c.out.con, c.st, row, v.best.row[1], Notice::kMgs2nd, seg_pct(v.best.cnt[1], n));
  }
  if (winner) write_birth_years(c.out.con, c.st, true, row, v.best.row[0]);
}

Next mgs_verdict(Ctx& c) {
  Anim& a = c.a;
  const Verdict& v = a.verdict;
  const int32_t n = c.n;
  set_mgs_code(c);
  if (v.code == Code::kP && v.kind == Kind::kPgs) return Next::kDam;
  const float pct[3] = {seg_pct(v.best.cnt[0], n), seg_pct(v.best.cnt[1], n), seg_pct(v.best.cnt[2], n)};
  writematch(c.out.best, c.st, a, Tag::kMgs, a.primed.mgs, v.best, kExpGrand, seg_pct(v.mgsmatch, n), pct);
  mgs_console(c);
  return mgs_finish(c);
}

}  // namespace

Next ancverdict(Ctx& c) {
  // A sire verdict without a sire found turns the search into a PGS verdict.
  if (c.a.verdict.kind == Kind::kSire && sire_verdict(c)) return Next::kDam;
  if (c.a.verdict.kind == Kind::kPgs && pgs_verdict(c)) return Next::kDam;
  return mgs_verdict(c);
}

Next mgs_finish(Ctx& c) {
  const Store& st = c.st;
  Anim& a = c.a;
  Verdict& v = a.verdict;
  Work& w = c.w;
  // Remove the haplotype shared with the accepted MGS; what is left of the maternal
  // side is the one the great-grandsire step compares.
  int32_t* wk[2] = {w.w1(), w.w2()};
  const int32_t* side = w.hapside.data();
  for (int32_t s = 0; s < c.n; ++s) {
    if (side[s] == 1 || side[s] == 2) wk[side[s] - 1][s] = 0;
  }
  if (v.traceflag > 0) empty_line(c.out.con);

  if (v.code == Code::kNone || v.code == Code::kP || v.code == Code::kDel || v.kind == Kind::kPgs) {
    return Next::kDam;
  }
  if (a.primed.mgs > 0 && typed_row(st, a.primed.mgs)) {
    v.workmgs = a.primed.mgs;
    return Next::kMggs;
  }
  if (v.code == Code::kAdd) {
    const int32_t best = v.best.row[0];
    if (a.self.example) trace_added_mgs(c.out.con, st, best);
    if (best > 0 && typed_row(st, best)) {
      v.workmgs = best;
      return Next::kMggs;
    }
  }
  return Next::kDone;
}

}  // namespace tav
