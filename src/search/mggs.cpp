// Maternal great-grandsire: after the sire's and the maternal grandsire's sides are
// cleared, the working haplotypes hold what the dam took from her dam. The sire of
// that granddam (MGGS) recorded in the pedigree is checked against them and, when
// it explains too little, the genotyped males are scanned for a better one.
#include "search/fast/birthvec.h"
#include "search/report.h"
#include "search/score.h"
#include "search/thresholds.h"

namespace tav {

namespace {

// Ranks the genotyped males 1..maxsearch that could be the MGGS into the three best.
template <class T>
void scan_t(Ctx& c) {
  const Store& st = c.st;
  const Anim& a = c.a;
  Great& gg = c.a.great;
  const HapView<T> hv = hapview<T>(st, c.w.fast, c.runs());
  const uint64_t limit = date_key(a.limit.birthvec);
  const int32_t mggdsire = st.sire(gg.mggd);
  const int32_t damp = a.primed.dam;
  const int32_t maxk = a.self.maxsearch;
  const bool example = a.self.example;
  // The recorded MGGS is scored whatever the filter says.
  const int32_t exc = st.genoidx(gg.mggs) > 0 ? gg.mggs : 0;
  // Whether candidate r is ranked. Unknown relatives are row 0 here, so with the
  // granddam unknown a candidate with an unknown parent fails.
  auto eligible = [&](const ScanRow& r, bool fixed) {
    const bool pass = fixed && r.born <= limit && r.sire != gg.mggs && r.dam != gg.mggd && r.dam != gg.mgd &&
                      r.dam != damp && r.row != mggdsire;
    return pass || r.row == exc;
  };
  const SetCounts counts =
      male_counts(c.rows, c.w.fast, c.runs(), maxk, limit, [&](const ScanRow& r) { return eligible(r, true); });
  auto visit = [&](const ScanRow& r, bool fixed, int32_t pos) {
    const int32_t k = r.row;
    if (!eligible(r, fixed)) return;
    const int32_t count = counts.has(pos) ? counts[pos] : hv.shared(r.gi);
    // The third best as the ranking's first step leaves it.
    if (example) trace_third(c.out.con, count >= gg.best.cnt[2] ? count : gg.best.cnt[2], count);
    gg.best.insert(k, count);
  };
  auto male = [&st](int32_t k) { return st.sex(k) == 'M' && st.lastp(1, k) != 0; };
  if (counts.at != nullptr && !example) {
    const int32_t* third = &gg.best.cnt[2];
    visit_counted(st, c.rows->males, counts, maxk, exc, 0, 0, [third] { return *third; }, visit);
  } else {
    visit_rows(st, c.rows != nullptr ? &c.rows->males : nullptr, male, maxk, exc, visit);
  }
}

void scan(Ctx& c) {
  if (c.st.narrow) {
    scan_t<int16_t>(c);
  } else {
    scan_t<int32_t>(c);
  }
}

Code verdict(const Store& st, const Anim& a, int32_t n) {
  const Great& gg = a.great;
  const int32_t c1 = gg.best.cnt[0], c2 = gg.best.cnt[1];
  if (gg.mggs == 0) return at_least(c1, kMggsAddShare, n) && above(c1, kMggsAddRatio, c2) ? Code::kAdd : Code::kNone;
  if (st.genoidx(gg.mggs) <= 0) {
    return at_least(c1, kMggsSubShare, n) && above(c1, kMggsSubRatio, c2) ? Code::kSub : Code::kP;
  }
  const int rank = gg.best.rank_of(gg.mggs);
  if (rank >= 0) return rank_code(rank);
  if (at_least(c1, kMggsFixShare, n) && above(c1, kMggsFixRatio, c2)) return Code::kFix;
  // A sire mated to his own daughter is both MGS and MGGS: his side was cleared as
  // the MGS's, so a low count says nothing against him.
  if (!at_least(gg.mggsmatch, kMggsDel, n) && a.verdict.workmgs != gg.mggs) return Code::kDel;
  return Code::kRank4;
}

void console_lines(Ctx& c) {
  const Store& st = c.st;
  Anim& a = c.a;
  Great& gg = a.great;
  const int32_t n = c.n;
  const int32_t row = a.self.row;
  if (!at_least(gg.best.cnt[0], kMggsShown, n) || gg.best.row[0] == gg.mggs) return;
  const bool found =
      at_least(gg.best.cnt[0], kMggsFoundShare, n) && above(gg.best.cnt[0], kMggsFoundRatio, gg.best.cnt[1]);
  if (!found && gg.mggs <= 0) return;
  std::string& con = c.out.con;
  writeverdict(con, st, row, gg.best.row[0], found ? Notice::kMggsFound : Notice::kMggs1st,
               seg_pct(gg.best.cnt[0], n));
  gg.verdict = found ? 2 : 3;
  if (gg.best.cnt[1] > 0) writeverdict(con, st, row, gg.best.row[1], Notice::kMggs2nd, seg_pct(gg.best.cnt[1], n));
  if (found) write_birth_years(con, st, false, row, gg.best.row[0]);
}

// The recorded MGGS and the scan's date limit: when the MGS came out of the
// grandsire scan, the dam's own date bounds the MGGS more closely than the animal's.
void take_up_great(const Store& st, Anim& a) {
  Great& gg = a.great;
  gg.mgd = a.primed.mgd > 0 ? a.primed.mgd : 0;
  gg.mggs = st.sire(gg.mgd);
  gg.mggd = st.dam(gg.mgd);
  gg.mgdcode = dam_code(st, gg.mgd);
  gg.mggsmatch = 0;
  gg.flag = 0;
  gg.verdict = 0;
  const bool fromdam = a.primed.dam > 0 && a.verdict.workmgs == a.verdict.best.row[0];
  const char* date = st.birth_ptr(fromdam ? a.primed.dam : a.self.row);
  a.limit.biryr = birth_year(date);
  year_date(date, a.limit.biryr - (fromdam ? 2 : 5), a.limit.birthvec);
}

}  // namespace

void mggs_step(Ctx& c) {
  const Store& st = c.st;
  Anim& a = c.a;
  Great& gg = a.great;
  const int32_t n = c.n;
  take_up_great(st, a);

  const int32_t mggsgi = st.genoidx(gg.mggs);
  if (mggsgi > 0) {
    gg.mggsmatch = countwork(st, c.w, mggsgi, n);
    if (!at_least(gg.mggsmatch, kMggsWarn, n)) {
      writeverdict(c.out.con, st, a.self.row, gg.mggs, Notice::kMggsOnly, seg_pct(gg.mggsmatch, n));
      gg.flag = 1;
    }
  }

  if (!at_least(gg.mggsmatch, kMggsScan, n) && gg.mgdcode != DamCode::kG) {
    if (a.self.example) trace_mggs_search(c.out.con, a.self.maxsearch, a.limit);
    gg.best = Ranking{};
    scan(c);
    a.verdict.code = verdict(st, a, n);
    const float pct[3] = {seg_pct(gg.best.cnt[0], n), seg_pct(gg.best.cnt[1], n), seg_pct(gg.best.cnt[2], n)};
    writematch(c.out.best, st, a, Tag::kMggs, gg.mggs, gg.best, kExpGreat, seg_pct(gg.mggsmatch, n), pct, gg.mgdcode);
    console_lines(c);
  } else {
    a.verdict.code = Code::kOk;
  }

  if (gg.verdict == 2 || gg.verdict == 3 || gg.flag == 1) empty_line(c.out.con);
}

}  // namespace tav
