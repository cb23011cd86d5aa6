#include <algorithm>

#include "search/score.h"
#include "search/steps.h"

namespace tav {

namespace {

void fill_state(Ctx& c, int32_t gi, int32_t row) {
  const Store& st = c.st;
  Anim& a = c.a;
  a = Anim{};
  a.gi = gi;
  a.row = row;
  a.maxsearch = c.priors ? st.nrec : row - 1;
  a.sexlist = st.female(row) ? 2 : 1;
  a.dam = st.dam(row);
  a.sire = st.sire(row);
  a.matchbase = static_cast<float>(st.nhomo[static_cast<size_t>(gi)] + st.xseg - 1);
  const char* code = " I";
  if (a.dam <= 0) {
    code = " 0";
  } else if (st.genoidx(a.dam) <= 0) {
    code = " P";
  } else if (st.typed[static_cast<size_t>(st.genoidx(a.dam))] > 0) {
    code = " G";
  }
  a.damcode[0] = code[0];
  a.damcode[1] = code[1];
  a.example = st.animid(row) == std::string_view(kExampleId, kIdLen);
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
  if (c.a.damstatus == 1) {
    sibs_through_dam(c);
    const int32_t sire = c.a.sire;
    if (sire > 0 && st.typed[static_cast<size_t>(st.genoidx(sire))] > 0) return true;
  }
  check_mgs(c);
  const Next next = ancscan(c) ? ancverdict(c) : mgs_finish(c);
  if (next == Next::kMggs) {
    mggs_step(c);
    sibs_through_sire(c);
    dam_search(c, c.a.workmgs);
  } else if (next == Next::kDam) {
    dam_search(c, c.a.mgsp);
  }
  return true;
}

}  // namespace tav
