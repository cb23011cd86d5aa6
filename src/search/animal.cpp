// One animal through the pipeline: its search state taken up, then the parent
// checks, sibs, the sire and grandsire scan and verdicts, the great-grandsire step
// and the dam search, as far as the verdicts lead.
#include "search/score.h"
#include "search/state.h"

namespace tav {

namespace {

void fill_state(Ctx& c, int32_t gi, int32_t row) {
  const Store& st = c.st;
  Anim& a = c.a;
  a = Anim{};
  a.self.gi = gi;
  a.self.row = row;
  a.self.maxsearch = c.priors ? st.nrec : row - 1;
  a.self.sexlist = st.female(row) ? 2 : 1;
  a.self.matchbase = static_cast<float>(st.nhomo[static_cast<size_t>(gi)] + st.xseg - 1);
  a.self.example = st.animid(row) == std::string_view(kExampleId, kIdLen);
  a.rec.dam = st.dam(row);
  a.rec.sire = st.sire(row);
  a.verdict.damcode = dam_code(st, a.rec.dam);
}

}  // namespace

void take_up(Ctx& c, int32_t gi) {
  const Store& st = c.st;
  fill_state(c, gi, st.grow[static_cast<size_t>(gi)]);
  if (c.n > 0) load_workhap(st, c.w, gi, c.n);
}

bool search_animal(Ctx& c, int32_t gi) {
  const Store& st = c.st;
  const int32_t row = st.grow[static_cast<size_t>(gi)];
  if (c.priors && st.newhap[static_cast<size_t>(row)] == 0) return false;
  take_up(c, gi);
  check_dam(c);
  check_sire(c);
  Anim& a = c.a;
  c.out.damcheck = static_cast<int8_t>(a.verdict.damstatus);
  c.out.sirecheck = static_cast<int8_t>(a.verdict.sirestatus);
  if (a.verdict.damstatus == 1) {
    sibs_through_dam(c);
    const int32_t sire = a.rec.sire;
    if (sire > 0 && st.typed[static_cast<size_t>(st.genoidx(sire))] > 0) return true;
  }
  check_mgs(c);
  const Next next = ancscan(c) ? ancverdict(c) : mgs_finish(c);
  if (next == Next::kMggs) {
    mggs_step(c);
    sibs_through_sire(c);
    dam_search(c, a.verdict.workmgs);
  } else if (next == Next::kDam) {
    dam_search(c, a.primed.mgs);
  }
  return true;
}

}  // namespace tav
