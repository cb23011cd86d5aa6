// Sire, paternal-grandsire and maternal-grandsire verdicts on the three best
// candidates of the scan, their report and console lines, and the hand-over of
// the animal with its working MGS.
#include <string_view>

#include "search/ancpct.h"
#include "search/report.h"
#include "search/steps.h"
#include "text/format.h"

namespace tav {

namespace {

bool is_best(const Anim& a, int32_t r) {
  return r == a.bestrow[0] || r == a.bestrow[1] || r == a.bestrow[2];
}

// The rank code of a recorded relative among the three best; false when it is
// not one of them.
bool set_rank(Anim& a, int32_t r) {
  static const char* const kRank[3] = {" 1  ", " 2  ", " 3  "};
  for (int i = 0; i < 3; ++i) {
    if (r == a.bestrow[i]) {
      a.set_code(kRank[i]);
      return true;
    }
  }
  return false;
}

bool typed_row(const Store& st, int32_t r) {
  return st.typed[static_cast<size_t>(st.genoidx(r))] > 0;
}

// A " SIRE " or " PGS  " line: the three best on the parent scale.
void parent_line(Ctx& c, const char* tag, int32_t anc, float expected) {
  const Anim& a = c.a;
  writematch(c.out.extra, c.st, a, tag, anc, a.bestrow[0], a.bestrow[1], a.bestrow[2], expected,
             par_pct(a.ancmatch, a.matchbase), par_pct(a.bestcnt[0], a.matchbase),
             par_pct(a.bestcnt[1], a.matchbase), par_pct(a.bestcnt[2], a.matchbase));
}

// Sire search: true when a sire was found (the animal goes to the dam search);
// otherwise the search becomes a PGS verdict.
bool sire_verdict(Ctx& c) {
  Anim& a = c.a;
  const int32_t recsire = c.st.parent(1, a.row);  // recorded, even when rejected
  if (par_pct(a.bestcnt[0], a.matchbase) >= 80.0f) {
    a.set_code(a.sirestatus == -1 ? "FIX " : "ADD ");
    parent_line(c, " SIRE ", recsire, 90.0f);
    if (a.sirestatus == 0) a.sirestatus = 1;
    return true;
  }
  if (a.sirestatus == -1) {
    a.set_code(is_best(a, recsire) ? "LOW " : "DEL ");
    parent_line(c, " SIRE ", recsire, 90.0f);
  }
  a.set_kind("PGS ");
  a.set_code(a.pgs > 0 ? " P  " : " 0  ");
  a.ancmatch = 0;
  return false;
}

// PGS verdict: true when the animal goes to the dam search, false when the MGS
// verdict follows (no candidate shares a segment, and the code tells something).
bool pgs_verdict(Ctx& c) {
  const Store& st = c.st;
  Anim& a = c.a;
  if (a.pgs > 0) set_rank(a, a.pgs);
  if (!at_least(a.ancmatch, 0.25f, c.n) && st.genoidx(a.pgs) > 0) a.set_code("DEL ");
  const bool found = par_pct(a.bestcnt[0], a.matchbase) >= 80.0f;
  if (found) a.set_code("FIX ");
  if (a.sirestatus == 0) a.sirestatus = 1;
  const bool plain = a.code_is(" P  ") || a.code_is(" 0  ");
  if (plain) a.ancmatch = 0;
  if (a.bestrow[0] > 0) {
    if (found) {
      parent_line(c, " SIRE ", a.sire, 45.0f);
    } else {
      parent_line(c, " PGS  ", a.pgs, 45.0f);
    }
    return true;
  }
  return plain;
}

void birth_year_line(Ctx& c) {
  const Store& st = c.st;
  std::string& con = c.out.con;
  con += "  birth year animal dam trueMGS = ";
  con += st.birthdate(c.a.row);
  con += ' ';
  con += st.birthdate(st.parent(2, c.a.row));  // recorded, even when rejected
  con += ' ';
  con += st.birthdate(c.a.bestrow[0]);
  con += '\n';
}

void set_mgs_code(Ctx& c) {
  const Store& st = c.st;
  Anim& a = c.a;
  const int32_t n = c.n;
  const bool mgs_kind = a.kind_is("MGS ");
  if (a.mgsp <= 0) {
    a.set_code(mgs_kind && clear_winner(a, n) ? "ADD " : " 0  ");
  } else if (st.genoidx(a.mgsp) <= 0) {
    const bool sub = mgs_kind && at_least(a.bestcnt[0], 0.45f, n) &&
                     static_cast<float>(a.bestcnt[0]) > 1.15f * static_cast<float>(a.bestcnt[1]);
    a.set_code(sub ? "SUB " : " P  ");
  } else if (!set_rank(a, a.mgsp)) {
    if (mgs_kind && clear_winner(a, n)) {
      a.set_code("FIX ");
    } else {
      a.set_code(at_least(a.mgsmatch, 0.25f, c.n) ? " 4+ " : "DEL ");
    }
  }
}

void mgs_console(Ctx& c) {
  Anim& a = c.a;
  const int32_t n = c.n;
  if (!at_least(a.bestcnt[0], 0.25f, n) || a.bestrow[0] == a.mgsp) return;
  const bool winner = clear_winner(a, n);
  if (!winner && a.mgsp <= 0) return;
  writeverdict(c.out.con, c.st, a.row, a.bestrow[0],
               winner ? " MGS  match found" : " MGS  match 1st  ", seg_pct(a.bestcnt[0], n), kExp45);
  a.traceflag = winner ? 2 : 3;
  if (a.bestcnt[1] > 0) {
    writeverdict(c.out.con, c.st, a.row, a.bestrow[1], " MGS  match 2nd  ",
                 seg_pct(a.bestcnt[1], n), kExp45);
  }
  if (winner) birth_year_line(c);
}

Next mgs_verdict(Ctx& c) {
  Anim& a = c.a;
  const int32_t n = c.n;
  set_mgs_code(c);
  if (a.code_is(" P  ") && a.kind_is("PGS ")) return Next::kDam;
  writematch(c.out.best, c.st, a, " MGS  ", a.mgsp, a.bestrow[0], a.bestrow[1], a.bestrow[2], 45.0f,
             seg_pct(a.mgsmatch, n), seg_pct(a.bestcnt[0], n), seg_pct(a.bestcnt[1], n),
             seg_pct(a.bestcnt[2], n));
  mgs_console(c);
  return mgs_finish(c);
}

}  // namespace

Next ancverdict(Ctx& c) {
  Anim& a = c.a;
  if (a.kind_is("SIRE") && sire_verdict(c)) return Next::kDam;
  if (a.kind_is("PGS ") && pgs_verdict(c)) return Next::kDam;
  return mgs_verdict(c);
}

Next mgs_finish(Ctx& c) {
  const Store& st = c.st;
  Anim& a = c.a;
  Work& w = c.w;
  // Remove the haplotype shared with the accepted MGS; what is left of the maternal
  // side is the one the great-grandsire step compares.
  int32_t* wk[2] = {w.w1(), w.w2()};
  const int32_t* side = w.hapside.data();
  for (int32_t s = 0; s < c.n; ++s) {
    if (side[s] == 1 || side[s] == 2) wk[side[s] - 1][s] = 0;
  }
  if (a.traceflag > 0) empty_line(c.out.con);

  if (a.code_is(" 0  ") || a.code_is(" P  ") || a.code_is("DEL ") || a.kind_is("PGS ")) {
    return Next::kDam;
  }
  if (a.mgsp > 0 && typed_row(st, a.mgsp)) {
    a.workmgs = a.mgsp;
    return Next::kMggs;
  }
  if (a.code_is("ADD ")) {
    const int32_t best = a.bestrow[0];
    if (a.example) {
      c.out.con += FreeLine()
                       .text("Example ")
                       .text(std::string_view(kExampleId, kIdLen))
                       .text(" ")
                       .text(st.animid(best))
                       .text(" added as MGS")
                       .line();
    }
    if (best > 0 && typed_row(st, best)) {
      a.workmgs = best;
      return Next::kMggs;
    }
  }
  return Next::kDone;
}

}  // namespace tav
