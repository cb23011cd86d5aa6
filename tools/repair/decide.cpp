/*
 * Turns each genotyped animal's strict-test figures into at most one decision per role. decide_all
 * walks the animals in row order and calls decide_role for sire then dam; a recorded parent with
 * haplotypes that passes and is not born after the animal is confirmed, otherwise choose looks
 * through the role's top candidates, counted by passing_groups. One passing group adopts its best
 * candidate, or that group's key animal through adopt_row; several passing, an undated best, or a
 * runner-up within the margin make the role ambiguous.
 */
#include "repair/decide.h"

#include <algorithm>

namespace trep {

namespace {

struct RoleInput {
  const Population& p;
  const Calibration& cal;
  int32_t g, r;
  int role;
};

// The calibration class is picked by whether the animal or candidate cg has imputed-only
// haplotypes, then the pair's known and opposing counts are checked against that class's bound.
bool passes(const RoleInput& in, int32_t cg, const PairCount& pc) {
  return in.cal.passes(imputed_pair(in.p.st, in.g, cg), pc.known, pc.opp);
}

Evidence evidence_of(const Population& p, const Cand& c) {
  Evidence e;
  if (c.g > 0) {
    e.row = p.st.grow[static_cast<size_t>(c.g)];
    e.scored = true;
    e.pc = c.pc;
  }
  return e;
}

// The animal to adopt for a clone group: its key animal when listed and fit to be
// the parent, else the group's best candidate.
int32_t adopt_row(const RoleInput& in, const Cand& best) {
  const int32_t key = in.p.group(best.g);
  const int32_t kr = in.p.row_of(key);
  // The key animal is taken only when it has a row, is not the candidate itself, has the role's
  // sex and may_be_parent accepts it with the birth order known; otherwise the candidate's own row
  // is adopted.
  bool undated = false;
  if (kr > 0 && kr != in.p.st.grow[static_cast<size_t>(best.g)] && in.p.female(kr) == (in.role == kDam) &&
      may_be_parent(in.p, in.r, kr, 1, undated) && !undated) {
    return kr;
  }
  return in.p.st.grow[static_cast<size_t>(best.g)];
}

// The candidates of the role that pass, best first, leaving out the clone group
// `skip` (the recorded parent's; 0 none). Fills the decision's candidate and
// runner-up evidence and returns the number of clone groups that pass.
int passing_groups(const RoleInput& in, const Figures& f, int32_t skip, Decision& d, const Cand*& best) {
  // The first candidate outside `skip` becomes best even when it fails; later members of its clone
  // group are neither runner-up nor counted.
  best = nullptr;
  const Cand* runner = nullptr;
  int groups = 0;
  int32_t first_group = 0;
  for (const Cand& c : f.top[in.role]) {
    if (c.g == 0) continue;
    const int32_t grp = in.p.group(c.g);
    if (grp == skip) continue;
    if (best == nullptr) {
      best = &c;
      first_group = grp;
      if (passes(in, c.g, c.pc)) groups = 1;
      continue;
    }
    if (grp == first_group) continue;
    if (runner == nullptr) runner = &c;
    if (passes(in, c.g, c.pc)) ++groups;
  }
  if (best != nullptr) d.cand = evidence_of(in.p, *best);
  if (runner != nullptr) d.runner = evidence_of(in.p, *runner);
  // A failing best sets the count to 0 even when later candidates pass, so only the best can ever
  // be adopted.
  if (best != nullptr && !passes(in, best->g, best->pc)) groups = 0;
  return groups;
}

// With the recorded parent gone or absent: adopt the one clone group that passes
// clearly, or say why not. True when a decision is to be written.
bool choose(const RoleInput& in, const Figures& f, int32_t skip, Decision& d, Action adopt) {
  const Cand* best = nullptr;
  const int groups = passing_groups(in, f, skip, d, best);
  if (groups == 0) return false;
  if (groups >= 2) {
    d.action = Action::ambiguous;
    d.note = "two candidates pass";
    return true;
  }
  if (best->undated) {
    d.action = Action::ambiguous;
    d.note = "birth order unknown";
    return true;
  }
  d.action = adopt;
  d.suggested = in.p.num[static_cast<size_t>(adopt_row(in, *best))];
  d.note = "passes the strict test";
  return true;
}

bool decide_role(const RoleInput& in, const Figures& f, const DecideOptions& o, Decision& d) {
  const tav::Store& st = in.p.st;
  d.row = in.r;
  d.role = in.role;
  d.recorded = in.p.recnum[static_cast<size_t>(in.role)][static_cast<size_t>(in.r)];
  d.suggested = d.recorded;
  const int32_t pr = st.parent(in.role + 1, in.r);
  const int32_t pg = pr > 0 ? st.genoidx(pr) : 0;
  d.rec.row = pr;
  bool decided = false;
  if (pg > 0) {
    d.rec.scored = true;
    d.rec.pc = f.rec[in.role];
    // True only when both births are dated and the parent's day is later; an undated pair never
    // fails on birth order.
    const bool after = in.p.dated(in.r) && in.p.dated(pr) && in.p.day[static_cast<size_t>(pr)] > in.p.day[static_cast<size_t>(in.r)];
    if (passes(in, pg, d.rec.pc) && !after) {
      d.action = Action::confirmed;
      d.note = "passes the strict test";
      const Cand* best = nullptr;
      // Called for its evidence only: with the recorded parent's group skipped, the best other
      // candidate lands in d.cand, which is then moved to the runner-up and cleared.
      passing_groups(in, f, in.p.group(pg), d, best);
      d.runner = d.cand;  // the best other candidate is the runner-up here
      d.cand = Evidence{};
      return true;
    }
    // A recorded parent with haplotypes that fails is never suggested again: choose skips its
    // whole clone group, and an ambiguous outcome suggests no one.
    d.suggested = 0;
    if (!choose(in, f, in.p.group(pg), d, Action::replaced)) {
      d.action = Action::rejected;
      d.note = after ? "born after the animal" : "fails the strict test";
    } else if (d.action == Action::ambiguous) {
      d.suggested = 0;
    }
    decided = true;
  } else {
    // Without a scored recorded parent, a recorded number makes an adoption a replacement and none
    // makes it an addition; an ambiguous outcome keeps the recorded number as suggestion.
    decided = choose(in, f, 0, d, d.recorded != 0 ? Action::replaced : Action::added);
    if (decided && d.action == Action::ambiguous) d.suggested = d.recorded;
    if (decided && d.action == Action::replaced) d.note = "passes the strict test; the recorded parent has no haplotypes";
  }
  // Example: margin 0.03, candidate opposing on 0.02 of its known segments and runner-up on 0.04;
  // the gap of 0.02 is under the margin, so the adoption turns ambiguous.
  if (decided && (d.action == Action::replaced || d.action == Action::added) && d.runner.row > 0 &&
      d.runner.pc.known > 0 && d.runner.pc.opp_share() - d.cand.pc.opp_share() < static_cast<float>(o.margin)) {
    d.action = Action::ambiguous;
    d.note = "runner-up within the margin";
    // The recorded number comes back only when the recorded parent had no haplotypes.
    d.suggested = d.rec.scored ? 0 : d.recorded;
  }
  return decided;
}

}  // namespace

const char* action_name(Action a) {
  switch (a) {
    case Action::confirmed: return "confirmed";
    case Action::rejected: return "rejected";
    case Action::replaced: return "replaced";
    case Action::added: return "added";
    case Action::ambiguous: return "ambiguous";
  }
  return "?";
}

std::vector<Decision> decide_all(const Population& p, const Calibration& cal, const std::vector<Figures>& figs,
                                 const DecideOptions& o) {
  std::vector<std::pair<int32_t, int32_t>> order;  // (row, g)
  // Genotyped indices run from 1 to ngeno; only those whose row lies within 1..nfile are decided.
  for (int32_t g = 1; g <= p.st.ngeno; ++g) {
    const int32_t r = p.st.grow[static_cast<size_t>(g)];
    if (r > 0 && r <= p.st.nfile) order.emplace_back(r, g);
  }
  // Sorting the (row, g) pairs orders decisions by row, sire before dam for each animal; figs is
  // indexed by g.
  std::sort(order.begin(), order.end());
  std::vector<Decision> out;
  for (const auto& [r, g] : order) {
    for (int role = kSire; role <= kDam; ++role) {
      Decision d;
      const RoleInput in{p, cal, g, r, role};
      if (decide_role(in, figs[static_cast<size_t>(g)], o, d)) out.push_back(std::move(d));
    }
  }
  return out;
}

}  // namespace trep
