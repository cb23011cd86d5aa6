// Decisions per animal and role (sire, dam) from the strict test: confirm the
// recorded parent, reject it, suggest the one candidate that passes clearly, or mark
// the role ambiguous when more than one could be the parent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "repair/calibrate.h"
#include "repair/scan.h"

namespace trep {

enum class Action { confirmed, rejected, replaced, added, ambiguous };
const char* action_name(Action a);

struct Evidence {
  int32_t row = 0;  // 0 = none
  bool scored = false;
  PairCount pc;
};

struct Decision {
  int32_t row = 0;   // the animal
  int role = kSire;  // kSire or kDam
  int32_t recorded = 0, suggested = 0;  // animal numbers, 0 = unknown
  Action action = Action::confirmed;
  int pass = 0;      // 0: the strict test; 1, 2, ...: the grandsire passes
  Evidence rec, cand, runner;
  std::string note;    // why, in a few words
  std::string tavrel;  // the tavrel verdict about the same animal and role, "-" when none
};

struct DecideOptions {
  double margin = 0.03;  // the runner-up opposes on at least this much more
};

// Decides both roles of every genotyped animal of pedigree.file, in row order;
// unchanged roles without anything to say (no recorded parent with haplotypes and
// no candidate that passes) give no decision.
std::vector<Decision> decide_all(const Population& p, const Calibration& cal, const std::vector<Figures>& figs,
                                 const DecideOptions& o);

}  // namespace trep
