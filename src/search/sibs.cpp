// Full sibs and clones: the walk through the accepted dam's progeny of the animal's
// sex class, and the walk through the sire's progeny with the same dam and
// maternal grandsire. Every member of a list is examined, the oldest (whose link
// is 0) included.
#include "search/report.h"
#include "search/score.h"
#include "search/thresholds.h"
#include "store/progeny.h"

namespace tav {

namespace {

// The progeny-list kind of the animal's sex class: 2 male, 3 female.
int kind_of(const Anim& a) { return a.self.sexlist == 2 ? 3 : 2; }

// Reports sib k as a clone when its percentage is above kCloneAbove or both animals
// are listed in clone.keys; false when it is no clone.
bool report_clone(Ctx& c, int32_t k, int32_t kgi, float pct) {
  const Store& st = c.st;
  Anim& a = c.a;
  const int32_t mine = st.gclone[static_cast<size_t>(a.self.gi)];
  const int32_t theirs = st.gclone[static_cast<size_t>(kgi)];
  if (!(pct > kCloneAbove || (mine != 0 && theirs != 0))) return false;
  if (mine == 0) {
    a.verdict.code = Code::kAdd;
  } else if (pct < kCloneAbove && theirs != 0) {
    a.verdict.code = Code::kDel;
  } else {
    a.verdict.code = Code::kOk;
  }
  writematch(c.out.extra, st, a, Tag::kClon, k, 0, 0, 0, kExpClone, pct, 0.0f, 0.0f, 0.0f);
  return true;
}

void report_fullsib(Ctx& c, int32_t k, float pct) {
  writematch(c.out.extra, c.st, c.a, Tag::kFsib, k, 0, 0, 0, kExpSib, pct, 0.0f, 0.0f, 0.0f);
}

// Dam-side sib k of the animal.
void dam_sib(Ctx& c, int32_t k) {
  const Store& st = c.st;
  Anim& a = c.a;
  const int32_t row = a.self.row;
  const int32_t kgi = st.genoidx(k);
  // A row that is both a sire and a dam has one list for both roles, so a member
  // reached through it need not be the dam's progeny (the sire walk checks the same).
  if (kgi == 0 || st.typed[static_cast<size_t>(kgi)] == 0 || k == row || st.dam(k) != a.rec.dam) return;
  a.verdict.code = Code::kOk;
  if (st.sire(row) != st.sire(k)) return;  // recorded sires differ (0 = 0 counts as same)
  // Counted only for a sib by the same sire: the count has no other use.
  const int32_t count = scoresib(st, a.self.gi, kgi, c.n);
  const float pct = sib_pct(count, a.self.matchbase);
  write_sib_share(c.out.con, st, row, k, pct);
  if (report_clone(c, k, kgi, pct)) return;
  if (!(pct > kDamSibAbove)) return;
  const bool all_typed = st.genoidx(a.rec.dam) != 0 && st.genoidx(st.dam(k)) != 0 &&
                         st.genoidx(a.rec.sire) != 0 && st.genoidx(st.sire(k)) != 0;
  if (!all_typed) report_fullsib(c, k, pct);
}

// Sire-side sib k of the animal.
void sire_sib(Ctx& c, int32_t k) {
  const Store& st = c.st;
  Anim& a = c.a;
  const int32_t kgi = st.genoidx(k);
  if (kgi == 0 || k == a.self.row || st.sire(k) != a.rec.sire) return;
  const int32_t mgs = a.verdict.workmgs;
  if (mgs > 0 && st.genoidx(mgs) > 0 && st.sire(st.dam(k)) != mgs) return;
  if (st.dam(k) != a.primed.dam) return;  // -1 when unknown or rejected: no sib then
  // Counted only for a sib by the same dam: the count has no other use.
  const int32_t count = scoresib(st, a.self.gi, kgi, c.n);
  const float base = static_cast<float>(st.nhomo[static_cast<size_t>(kgi)] + st.xseg - 1);
  if (a.self.example) trace_share(c.out.con, st, k, seg_pct(count, c.n));
  const float pct = sib_pct(count, base);
  if (report_clone(c, k, kgi, pct)) return;
  a.verdict.code = Code::kOk;
  // A full sib is reported from this side only when the dam has no haplotypes.
  if (pct > kSireSibAbove && st.genoidx(a.primed.dam) == 0) report_fullsib(c, k, pct);
}

}  // namespace

void sibs_through_dam(Ctx& c) {
  Anim& a = c.a;
  a.verdict.code = Code::kOk;
  if (a.rec.dam <= 0) return;
  walk_progeny(c.st, a.rec.dam, kind_of(a), [&](int32_t k) {
    dam_sib(c, k);
    return true;
  });
}

void sibs_through_sire(Ctx& c) {
  Anim& a = c.a;
  a.verdict.code = Code::kOk;
  if (a.rec.sire <= 0) return;
  const int kind = kind_of(a);
  if (c.rows != nullptr) {
    // The members the walk examines (genotyped, by this sire), listed before the search.
    // Only a member by the same dam can be a sib: its dam is in the list, so the
    // others are passed over without reading the pedigree.
    const Walks& w = c.rows->sibs[kind - 2];
    for (const ScanRow* r = w.begin(a.rec.sire); r != w.end(a.rec.sire); ++r) {
      if (r->dam == a.primed.dam) sire_sib(c, r->row);
    }
    return;
  }
  walk_progeny(c.st, a.rec.sire, kind, [&](int32_t k) {
    sire_sib(c, k);
    return true;
  });
}

}  // namespace tav
