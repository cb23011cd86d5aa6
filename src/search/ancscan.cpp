// Sire, paternal-grandsire and maternal-grandsire scan: ranks the genotyped males
// old enough to be the animal's sire, PGS or MGS by the segments they share with
// the working haplotypes, keeping the three best in scan order.
#include <algorithm>
#include <string_view>
#include <utility>

#include "search/ancpct.h"
#include "search/fast/birthvec.h"
#include "search/fast/hapview.h"
#include "search/fast/malecounts.h"
#include "search/score.h"
#include "search/steps.h"
#include "text/format.h"

namespace tav {

namespace {

// Relatives compared with the candidates' parents: an unknown row (0) becomes -1,
// so that it never equals a candidate's unknown parent.
int32_t known_or_minus(int32_t r) { return r > 0 ? r : -1; }

std::string_view example_id() { return {kExampleId, kIdLen}; }

// Latest birth date a candidate may have: one year before the animal's for a sire,
// three years before for a grandsire.
void set_limit(const Store& st, Anim& a) {
  const char* date = st.birth_ptr(a.row);
  a.biryr = birth_year(date);
  a.yearchk = a.biryr - (a.kind_is("SIRE") ? 1 : 3);
  year_date(date, a.yearchk, a.birthvec);
}

void set_relatives(const Store& st, Anim& a) {
  const int32_t mgd = st.parent(2, a.dam);
  a.damp = known_or_minus(a.dam);
  a.mgsp = known_or_minus(st.parent(1, a.dam));
  a.mgdp = known_or_minus(mgd);
  a.mggsp = known_or_minus(st.parent(1, mgd));
  a.mggdp = known_or_minus(st.parent(2, mgd));
  a.ancmatch = 0;
}

void trace_limit(Ctx& c) {
  const Anim& a = c.a;
  c.out.con += FreeLine()
                   .text("Example ")
                   .text(example_id())
                   .text("   searching for ")
                   .text({a.searchkind, 4})
                   .text("birthvec yearchk = ")
                   .text(c.st.birthdate(a.row))
                   .text({a.birthvec, kDateLen})
                   .text("biryr =")
                   .num(a.yearchk)
                   .line();
}

void trace_best(Ctx& c) {
  const Anim& a = c.a;
  c.out.con += FreeLine()
                   .text("Example ")
                   .text(example_id())
                   .text(" ")
                   .text(c.st.animid(a.bestrow[0]))
                   .text(" ")
                   .text({a.searchkind, 4})
                   .real(seg_pct(a.bestcnt[0], c.n))
                   .real(seg_pct(a.ancmatch, c.n))
                   .line();
}

// One scan: the relatives compared and the three best so far. visit() takes the
// rows in increasing order; its integer and 8-byte tests come first, and only
// candidates that pass are scored. The side record of a candidate is formed only
// when it becomes the best and clears both thresholds, so every other candidate
// costs its count alone.
template <class T>
class Scan {
 public:
  explicit Scan(Ctx& c) : st_(c.st), w_(c.w), n_(c.n), hv_(hapview<T>(c.st, c.w, c.n)) {
    const Anim& a = c.a;
    const bool pgs_kind = a.kind_is("PGS ");
    const bool mgs_kind = a.kind_is("MGS ");
    // The recorded relative the search is about is scored whatever the filter says.
    exc_ = mgs_kind ? a.mgsp : (pgs_kind ? a.pgs : 0);
    if (exc_ <= 0 || st_.genoidx(exc_) <= 0) exc_ = 0;
    // Paternal exclusions of the PGS search (-2 matches no parent link).
    halfsib_ = pgs_kind ? a.sire : -2;
    pgsson_ = pgs_kind && a.pgs > 0 ? a.pgs : -2;
    // Rows whose count is the recorded ancestor's (0 matches no candidate row).
    pgs_ = std::max(a.pgs, 0);
    recsire_ = a.kind_is("SIRE") ? std::max(st_.parent(1, a.row), 0) : 0;
    mggs_ = st_.parent(1, st_.parent(2, a.damp));
    damp_ = a.damp;
    mgsp_ = a.mgsp;
    mgdp_ = a.mgdp;
    mggsp_ = a.mggsp;
    mggdp_ = a.mggdp;
    limit_ = date_key(a.birthvec);
    lim35_ = 0.35f * static_cast<float>(n_);
    lim115_ = 1.15f * static_cast<float>(a.mgsmatch);
  }

  // The row of the recorded relative scored whatever the filter says (0: none).
  int32_t exception() const { return exc_; }
  // Rows whose count is kept as the recorded ancestor's (0: none).
  int32_t recorded(int i) const { return i == 0 ? pgs_ : recsire_; }
  // The third best count so far.
  int32_t third() const { return cnt_[2]; }
  // The latest birth key a candidate may have.
  uint64_t limit() const { return limit_; }

  // Candidate r; `fixed`: it passes the tests that do not depend on the animal.
  // `counts`: the shared counts of the listed males by list position, where it
  // has them (else counted here).
  void visit(const ScanRow& r, bool fixed, int32_t pos, const SetCounts& counts) {
    const int32_t k = r.row;
    const bool pass = fixed && r.born <= limit_ && r.sire != mgsp_ && r.dam != mgdp_ && r.dam != damp_ &&
                      r.sire != mggsp_ && r.dam != mggdp_ && k != mggs_;
    if (!pass && k != exc_) return;
    if (r.sire == halfsib_ || r.sire == pgsson_) return;

    const int32_t count = counts.has(pos) ? counts[pos] : hv_.shared(r.g);
    if (k == pgs_ || k == recsire_) ancmatch_ = count;

    if (count >= cnt_[2]) {
      row_[2] = k;
      cnt_[2] = count;
    }
    if (cnt_[2] > cnt_[1]) {
      std::swap(row_[1], row_[2]);
      std::swap(cnt_[1], cnt_[2]);
    }
    if (cnt_[1] > cnt_[0]) {
      std::swap(row_[0], row_[1]);
      std::swap(cnt_[0], cnt_[1]);
      // k is the new best: its side record is kept when it is a convincing one.
      // A later best has a larger count, so it is convincing too; only the last
      // one's record is left, and it is formed once, after the scan.
      const float fc = static_cast<float>(count);
      if (n_ > 0 && fc >= lim35_ && fc > lim115_) {
        sideg_ = r.g;
        if (st_.refscan) keep_side();  // the reference scan forms it at once
      }
    }
  }

  void store(Anim& a) const {
    std::copy_n(row_, 3, a.bestrow);
    std::copy_n(cnt_, 3, a.bestcnt);
    a.ancmatch = ancmatch_;
    if (sideg_ > 0 && !st_.refscan) keep_side();
  }

 private:
  void keep_side() const {
    scorecand(st_, w_, sideg_, n_);
    std::copy_n(w_.candside.data(), n_, w_.hapside.data());
  }

  const Store& st_;
  Work& w_;
  int32_t n_;
  HapView<T> hv_;
  int32_t exc_, halfsib_, pgsson_, pgs_, recsire_, mggs_;
  int32_t damp_, mgsp_, mgdp_, mggsp_, mggdp_;
  uint64_t limit_;
  float lim35_, lim115_;
  int32_t row_[3] = {0, 0, 0}, cnt_[3] = {0, 0, 0};
  int32_t ancmatch_ = 0;
  int32_t sideg_ = 0;  // index of the convincing best whose side record is kept
};

// Visits the male candidates 1..maxsearch in increasing order: every row, or the
// listed rows with the exception row put in its place.
template <class T>
void scan_t(Ctx& c) {
  Scan<T> sc(c);
  const Store& st = c.st;
  auto male = [&st](int32_t k) { return st.sex(k) == 'M' && st.lastp(1, k) != 0; };
  const SetCounts counts = male_counts(c, sc.limit());
  auto visit = [&sc, &counts](const ScanRow& r, bool fixed, int32_t pos) { sc.visit(r, fixed, pos, counts); };
  if (counts.at != nullptr && !c.a.example) {
    visit_counted(st, c.rows->males, counts, c.a.maxsearch, sc.exception(), sc.recorded(0), sc.recorded(1),
                  [&sc] { return sc.third(); }, visit);
  } else {
    visit_rows(st, c.rows != nullptr ? &c.rows->males : nullptr, male, c.a.maxsearch, sc.exception(), visit);
  }
  sc.store(c.a);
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
  set_limit(c.st, a);
  set_relatives(c.st, a);
  if (a.example) trace_limit(c);
  a.bestrow[0] = a.bestrow[1] = a.bestrow[2] = 0;
  a.bestcnt[0] = a.bestcnt[1] = a.bestcnt[2] = 0;
  if (a.kind_is("MGS ") && at_least(a.mgsmatch, 0.35f, c.n)) {
    a.set_code("OK  ");
    return false;
  }
  scan(c);
  if (a.example) trace_best(c);
  return true;
}

}  // namespace tav
