// Sire, paternal-grandsire and maternal-grandsire scan: ranks the genotyped males
// old enough to be the animal's sire, PGS or MGS by the segments they share with
// the working haplotypes, keeping the three best in scan order.
#include <algorithm>
#include <string_view>
#include <utility>

#include "search/ancpct.h"
#include "search/datelimit.h"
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
  const int32_t back = a.kind_is("SIRE") ? 1 : 3;
  a.biryr = date_limit(st.birth_ptr(a.row), back, a.birthvec);
  a.yearchk = a.biryr - back;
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

// The scan over rows 1..maxsearch. Per row the integer and 8-byte tests come
// first; only candidates that pass are scored. The side record of a candidate is
// formed only when it becomes the best and clears both thresholds, so the count
// alone is taken for every other candidate.
void scan(Ctx& c) {
  const Store& st = c.st;
  Anim& a = c.a;
  Work& w = c.w;
  const int32_t n = c.n;
  const bool sire_kind = a.kind_is("SIRE");
  const bool pgs_kind = a.kind_is("PGS ");
  const bool mgs_kind = a.kind_is("MGS ");

  // The recorded relative the search is about is scored whatever the filter says.
  int32_t exc = mgs_kind ? a.mgsp : (pgs_kind ? a.pgs : 0);
  if (exc <= 0 || st.genoidx(exc) <= 0) exc = 0;
  // Paternal exclusions of the PGS search (-2 matches no parent link).
  const int32_t halfsib = pgs_kind ? a.sire : -2;
  const int32_t pgsson = pgs_kind && a.pgs > 0 ? a.pgs : -2;
  // Rows whose count is the recorded ancestor's (0 matches no candidate row).
  const int32_t pgs = std::max(a.pgs, 0);
  const int32_t recsire = sire_kind ? std::max(st.parent(1, a.row), 0) : 0;
  const int32_t mggs = st.parent(1, st.parent(2, a.damp));
  const int32_t damp = a.damp, mgsp = a.mgsp, mgdp = a.mgdp, mggsp = a.mggsp, mggdp = a.mggdp;
  const uint64_t limit = date_key(a.birthvec);
  const float lim35 = 0.35f * static_cast<float>(n);
  const float lim115 = 1.15f * static_cast<float>(a.mgsmatch);

  // Table layouts as in store.h, shifted so that index k is row k.
  const int32_t* gidx = st.gidx.data() + 1;
  const char* sex = st.sexv.data();
  const uint64_t* bkey = st.birthkey.data();
  const int32_t* last = st.lastprog.data();
  const int32_t* par = st.par.data() + 2;

  int32_t brow[3] = {0, 0, 0}, bcnt[3] = {0, 0, 0};
  int32_t ancmatch = 0;
  const int32_t maxk = a.maxsearch;
  for (int32_t k = 1; k <= maxk; ++k) {
    const int32_t g = gidx[k];
    if (g <= 0) continue;
    const int32_t ps = par[2 * static_cast<size_t>(k)];
    const int32_t pd = par[2 * static_cast<size_t>(k) + 1];
    const bool pass = sex[k] == 'M' && bkey[k] <= limit && last[3 * static_cast<size_t>(k)] != 0 &&
                      ps != mgsp && pd != mgdp && pd != damp && ps != mggsp && pd != mggdp &&
                      k != mggs;
    if (!pass && k != exc) continue;
    if (ps == halfsib || ps == pgsson) continue;

    const int32_t count = countwork(st, w, g, n);
    if (k == pgs || k == recsire) ancmatch = count;

    if (count >= bcnt[2]) {
      brow[2] = k;
      bcnt[2] = count;
    }
    if (bcnt[2] > bcnt[1]) {
      std::swap(brow[1], brow[2]);
      std::swap(bcnt[1], bcnt[2]);
    }
    if (bcnt[1] > bcnt[0]) {
      std::swap(brow[0], brow[1]);
      std::swap(bcnt[0], bcnt[1]);
      // k is the new best: keep its side record when it is a convincing one.
      const float fc = static_cast<float>(count);
      if (n > 0 && fc >= lim35 && fc > lim115) {
        scorecand(st, w, g, n);
        std::copy_n(w.candside.data(), n, w.hapside.data());
      }
    }
  }
  std::copy_n(brow, 3, a.bestrow);
  std::copy_n(bcnt, 3, a.bestcnt);
  a.ancmatch = ancmatch;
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
