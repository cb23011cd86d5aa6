// Full sibs and clones: the walk through the accepted dam's progeny of the animal's
// sex class, and the walk through the sire's progeny with the same dam and
// maternal grandsire. Every member of a list is examined, the oldest (whose link
// is 0) included.
#include "store/progeny.h"
#include "search/report.h"
#include "search/score.h"
#include "search/steps.h"
#include "text/format.h"

namespace tav {

namespace {

constexpr float kCloneMin = 80.0f;
constexpr float kDamSibMin = 40.0f;
constexpr float kSireSibMin = 45.0f;

// The progeny-list kind of the animal's sex class: 2 male, 3 female.
int kind_of(const Anim& a) { return a.sexlist == 2 ? 3 : 2; }

// Reports sib k as a clone when its percentage is above 80 or both animals are
// listed in clone.keys; false when it is no clone.
bool report_clone(Ctx& c, int32_t k, int32_t kg, float pct) {
  const Store& st = c.st;
  Anim& a = c.a;
  const int32_t mine = st.gclone[static_cast<size_t>(a.gi)];
  const int32_t theirs = st.gclone[static_cast<size_t>(kg)];
  if (!(pct > kCloneMin || (mine != 0 && theirs != 0))) return false;
  if (mine == 0) {
    a.set_code("ADD ");
  } else if (pct < kCloneMin && theirs != 0) {
    a.set_code("DEL ");
  } else {
    a.set_code("OK  ");
  }
  writematch(c.out.extra, st, a, " CLON ", k, 0, 0, 0, 100.0f, pct, 0.0f, 0.0f, 0.0f);
  return true;
}

void report_fullsib(Ctx& c, int32_t k, float pct) {
  writematch(c.out.extra, c.st, c.a, " FSIB ", k, 0, 0, 0, 50.0f, pct, 0.0f, 0.0f, 0.0f);
}

// Dam-side sib k of the animal.
void dam_sib(Ctx& c, int32_t k) {
  const Store& st = c.st;
  Anim& a = c.a;
  const int32_t kg = st.genoidx(k);
  // A row that is both a sire and a dam has one list for both roles, so a member
  // reached through it need not be the dam's progeny (the sire walk checks the same).
  if (kg == 0 || st.typed[static_cast<size_t>(kg)] == 0 || k == a.row || st.dam(k) != a.dam) return;
  a.set_code("OK  ");
  if (st.sire(a.row) != st.sire(k)) return;  // recorded sires differ (0 = 0 counts as same)
  // Counted only for a sib by the same sire: the count has no other use.
  const int32_t count = scoresib(st, a.gi, kg, c.n);
  const float pct = 50.0f * static_cast<float>(count) / a.matchbase;
  std::string& con = c.out.con;
  put_realf(con, pct, 8, 2);
  con.append("% sib haplotypes matched for ");
  con.append(st.animid(a.row));
  con.append("  ");
  con.append(st.animid(k));
  con.append("   FULL SIBS\n");
  if (report_clone(c, k, kg, pct)) return;
  if (!(pct > kDamSibMin)) return;
  const bool all_typed = st.genoidx(a.dam) != 0 && st.genoidx(st.dam(k)) != 0 &&
                         st.genoidx(a.sire) != 0 && st.genoidx(st.sire(k)) != 0;
  if (!all_typed) report_fullsib(c, k, pct);
}

// Sire-side sib k of the animal.
void sire_sib(Ctx& c, int32_t k) {
  const Store& st = c.st;
  Anim& a = c.a;
  const int32_t kg = st.genoidx(k);
  if (kg == 0 || k == a.row || st.sire(k) != a.sire) return;
  const int32_t mgs = a.workmgs;
  if (mgs > 0 && st.genoidx(mgs) > 0 && st.sire(st.dam(k)) != mgs) return;
  if (st.dam(k) != a.damp) return;  // dam' is -1 when unknown or rejected: no sib then
  // Counted only for a sib by the same dam: the count has no other use.
  const int32_t count = scoresib(st, a.gi, kg, c.n);
  const float base = static_cast<float>(st.nhomo[static_cast<size_t>(kg)] + st.xseg - 1);
  if (a.example) {
    c.out.con.append(FreeLine()
                         .text("Example ")
                         .text(std::string_view(kExampleId, kIdLen))
                         .text(" ")
                         .text(st.animid(k))
                         .text(" ")
                         .real(100.0f * static_cast<float>(count) / static_cast<float>(c.n))
                         .line());
  }
  const float pct = 50.0f * static_cast<float>(count) / base;
  if (report_clone(c, k, kg, pct)) return;
  a.set_code("OK  ");
  // A full sib is reported from this side only when the dam has no haplotypes.
  if (pct > kSireSibMin && st.genoidx(a.damp) == 0) report_fullsib(c, k, pct);
}

}  // namespace

void sibs_through_dam(Ctx& c) {
  const Store& st = c.st;
  Anim& a = c.a;
  a.set_code("OK  ");
  if (a.dam <= 0) return;
  const int kind = kind_of(a);
  walk_progeny(st, a.dam, kind, [&](int32_t k) {
    dam_sib(c, k);
    return true;
  });
}

void sibs_through_sire(Ctx& c) {
  const Store& st = c.st;
  Anim& a = c.a;
  a.set_code("OK  ");
  if (a.sire <= 0) return;
  const int kind = kind_of(a);
  if (c.rows != nullptr) {
    // The members the walk examines (genotyped, by this sire), listed before the search.
    // Only a member by the same dam can be a sib: its dam is in the list, so the
    // others are passed over without reading the pedigree.
    const Walks& w = c.rows->sibs[kind - 2];
    for (const ScanRow* r = w.begin(a.sire); r != w.end(a.sire); ++r) {
      if (r->dam == a.damp) sire_sib(c, r->row);
    }
    return;
  }
  walk_progeny(st, a.sire, kind, [&](int32_t k) {
    sire_sib(c, k);
    return true;
  });
}

}  // namespace tav
