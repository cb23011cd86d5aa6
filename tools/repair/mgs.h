// Grandsires through dams without haplotypes: tavrel itself is run on the suggested
// pedigree in a scratch directory, and the maternal grandsire that its verdicts add
// or fix for such a dam becomes her sire when every proposal of her genotyped progeny
// names the same animal and none keeps the one she has. Repeated while anything
// changes, up to a number of passes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "repair/decide.h"
#include "repair/output.h"
#include "repair/population.h"
#include "repair/verdicts.h"

namespace trep {

struct MgsOptions {
  int passes = 0;          // at most this many runs of tavrel; 0 = none
  int threads = 2;         // tavrel's thread count
  int min_votes = 2;       // proposals a dam needs
  int32_t gap_days = 1;    // the grandsire is born at least this long before the dam
  std::string tavrel;      // the tavrel program
  std::string workdir;     // the working directory (absolute)
  std::string scratch;     // scratch directory (absolute)
  bool keep_scratch = false;
  bool progress = false;
};

// The sires to adopt for dams without haplotypes from one run's MGS verdicts, given
// the pedigree the run was made on: one decision per dam, with `pass` set.
std::vector<Decision> mgs_adoptions(const Population& p, const Suggested& s, const std::vector<Verdict>& mgs,
                                    const MgsOptions& o, int pass);

// Runs the passes: each writes the suggested pedigree into the scratch directory,
// runs tavrel there and adopts. Appends the decisions and applies them to `s`;
// `runs` receives the number of tavrel runs. False with a message on failure.
bool mgs_passes(const Population& p, Suggested& s, std::vector<Decision>& ds, const MgsOptions& o, int& runs,
                std::string& err);

// The tavrel program beside this one (the directory of `self`, then its parent).
std::string find_tavrel(const std::string& self);

}  // namespace trep
