// Sire, paternal-grandsire and maternal-grandsire scan: ranks the genotyped males
// old enough to be the animal's sire, PGS or MGS by the segments they share with
// the working haplotypes, keeping the three best in scan order.
#include <algorithm>

#include "search/fast/birthvec.h"
#include "search/report.h"
#include "search/score.h"
#include "search/thresholds.h"

namespace tav {

namespace {

// Relatives compared with the candidates' parents: an unknown row (0) becomes -1,
// so that it never equals a candidate's unknown parent.
int32_t known_or_minus(int32_t r) { return r > 0 ? r : -1; }

// Latest birth date a candidate may have: one year before the animal's for a sire,
// three years before for a grandsire.
void set_limit(const Store& st, Anim& a) {
  const char* date = st.birth_ptr(a.self.row);
  a.limit.biryr = birth_year(date);
  a.limit.yearchk = a.limit.biryr - (a.verdict.kind == Kind::kSire ? 1 : 3);
  year_date(date, a.limit.yearchk, a.limit.birthvec);
}

void set_relatives(const Store& st, Anim& a) {
  const int32_t dam = a.rec.dam;
  const int32_t mgd = st.dam(dam);
  a.primed.dam = known_or_minus(dam);
  a.primed.mgs = known_or_minus(st.sire(dam));
  a.primed.mgd = known_or_minus(mgd);
  a.primed.mggs = known_or_minus(st.sire(mgd));
  a.primed.mggd = known_or_minus(st.dam(mgd));
  a.verdict.ancmatch = 0;
}

// One scan: the relatives compared and the three best so far. visit() takes the
// rows in increasing order; its integer and 8-byte tests come first, and only
// candidates that pass are scored. The side record of a candidate is formed only
// when it becomes the best and clears both thresholds, so every other candidate
// costs its count alone.
template <class T>
class Scan {
 public:
  explicit Scan(Ctx& c)
      : st_(c.st), w_(c.w), n_(c.n), hv_(hapview<T>(c.st, c.w.fast, c.runs())), primed_(c.a.primed) {
    const Anim& a = c.a;
    const Kind kind = a.verdict.kind;
    const int32_t pgs = a.rec.pgs;
    // The recorded relative the search is about is scored whatever the filter says.
    exc_ = kind == Kind::kMgs ? primed_.mgs : (kind == Kind::kPgs ? pgs : 0);
    if (exc_ <= 0 || st_.genoidx(exc_) <= 0) exc_ = 0;
    // Paternal exclusions of the PGS search (-2 matches no parent link).
    halfsib_ = kind == Kind::kPgs ? a.rec.sire : -2;
    pgsson_ = kind == Kind::kPgs && pgs > 0 ? pgs : -2;
    // Rows whose count is the recorded ancestor's (0 matches no candidate row).
    pgs_ = std::max(pgs, 0);
    recsire_ = kind == Kind::kSire ? std::max(st_.sire(a.self.row), 0) : 0;
    mggs_ = st_.sire(st_.dam(primed_.dam));
    limit_ = date_key(a.limit.birthvec);
    side_share_ = kSideShare * static_cast<float>(n_);
    side_ratio_ = kSideRatio * static_cast<float>(a.verdict.mgsmatch);
  }

  // The row of the recorded relative scored whatever the filter says (0: none).
  int32_t exception() const { return exc_; }
  // Rows whose count is kept as the recorded ancestor's (0: none).
  int32_t recorded(int i) const { return i == 0 ? pgs_ : recsire_; }
  // The third best count so far.
  int32_t third() const { return best_.cnt[2]; }
  // The latest birth key a candidate may have.
  uint64_t limit() const { return limit_; }

  // Whether candidate r is ranked (`fixed`: it passes the tests that do not depend
  // on the animal).
  bool eligible(const ScanRow& r, bool fixed) const {
    const int32_t k = r.row;
    const bool pass = fixed && r.born <= limit_ && r.sire != primed_.mgs && r.dam != primed_.mgd &&
                      r.dam != primed_.dam && r.sire != primed_.mggs && r.dam != primed_.mggd && k != mggs_;
    if (!pass && k != exc_) return false;
    return r.sire != halfsib_ && r.sire != pgsson_;
  }

  // Candidate r; `fixed`: it passes the tests that do not depend on the animal.
  // `counts`: the shared counts of the listed males by list position, where it
  // has them (else counted here).
  void visit(const ScanRow& r, bool fixed, int32_t pos, const SetCounts& counts) {
    if (!eligible(r, fixed)) return;
    const int32_t k = r.row;
    const int32_t count = counts.has(pos) ? counts[pos] : hv_.shared(r.gi);
    if (k == pgs_ || k == recsire_) ancmatch_ = count;
    if (!best_.insert(k, count)) return;
    // k is the new best: its side record is kept when it is a convincing one. A
    // later best has a larger count, so it is convincing too; only the last one's
    // record is left, and it is formed once, after the scan.
    const float fc = static_cast<float>(count);
    if (n_ > 0 && fc >= side_share_ && fc > side_ratio_) {
      sidegi_ = r.gi;
      if (st_.refscan) keep_side();  // the reference scan forms it at once
    }
  }

  void store(Verdict& v) const {
    v.best = best_;
    v.ancmatch = ancmatch_;
    if (sidegi_ > 0 && !st_.refscan) keep_side();
  }

 private:
  void keep_side() const {
    scorecand(st_, w_, sidegi_, n_);
    std::copy_n(w_.candside.data(), n_, w_.hapside.data());
  }

  const Store& st_;
  Work& w_;
  int32_t n_;
  HapView<T> hv_;
  Primed primed_;
  int32_t exc_, halfsib_, pgsson_, pgs_, recsire_, mggs_;
  uint64_t limit_;
  float side_share_, side_ratio_;  // the side record's thresholds as reals
  Ranking best_;
  int32_t ancmatch_ = 0;
  int32_t sidegi_ = 0;  // the convincing best whose side record is kept
};

// Visits the male candidates 1..maxsearch in increasing order: every row, or the
// listed rows with the exception row put in its place.
template <class T>
void scan_t(Ctx& c) {
  Scan<T> sc(c);
  const Store& st = c.st;
  const int32_t maxk = c.a.self.maxsearch;
  auto male = [&st](int32_t k) { return st.sex(k) == 'M' && st.lastp(1, k) != 0; };
  const SetCounts counts =
      male_counts(c.rows, c.w.fast, c.runs(), maxk, sc.limit(), [&sc](const ScanRow& r) { return sc.eligible(r, true); });
  auto visit = [&sc, &counts](const ScanRow& r, bool fixed, int32_t pos) { sc.visit(r, fixed, pos, counts); };
  if (counts.at != nullptr && !c.a.self.example) {
    visit_counted(st, c.rows->males, counts, maxk, sc.exception(), sc.recorded(0), sc.recorded(1),
                  [&sc] { return sc.third(); }, visit);
  } else {
    visit_rows(st, c.rows != nullptr ? &c.rows->males : nullptr, male, maxk, sc.exception(), visit);
  }
  sc.store(c.a.verdict);
}

void scan(Ctx& c) {
  if (c.st.narrow) {
    scan_t<int16_t>(c);
  } else {
    scan_t<int32_t>(c);
  }
}

}  // namespace

bool ancscan(Ctx& c) {
  Anim& a = c.a;
  Verdict& v = a.verdict;
  set_limit(c.st, a);
  set_relatives(c.st, a);
  if (a.self.example) trace_search(c.out.con, c.st, a.self.row, v.kind, a.limit);
  v.best = Ranking{};
  if (v.kind == Kind::kMgs && at_least(v.mgsmatch, kMgsAccept, c.n)) {
    v.code = Code::kOk;
    return false;
  }
  scan(c);
  if (a.self.example) {
    trace_best(c.out.con, c.st, v.best.row[0], v.kind, seg_pct(v.best.cnt[0], c.n), seg_pct(v.ancmatch, c.n));
  }
  return true;
}

}  // namespace tav
