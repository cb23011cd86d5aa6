// Checks for common data mistakes that the run would otherwise take silently: sex
// codes, birth dates, parents after their progeny or of the wrong sex, a missing
// genotype-source file, inputs that did not exist, and an unusual share of recorded
// parents rejected. Each finding is one warning line on standard error with the
// figure behind it and the likely cause; the reports and standard output do not
// change. Every check uses figures the reading and the search already have.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/linking.h"
#include "search/search.h"
#include "store/store.h"

namespace tav {

// Status of a run that completed with warnings while TAVREL_STRICT is set.
inline constexpr int kExitWarnings = 7;

struct Checks {
  int warnings = 0;
  bool filled_missing = false;  // hap.filled did not exist
  // Writes "tavrel: warning: <text>" on standard error.
  void warn(const std::string& text);
};

// The inputs of `names` that do not exist (they are about to be created empty).
std::vector<std::string> missing_inputs(const std::vector<const char*>& names);
void check_missing(Checks& c, const std::vector<std::string>& missing);
// Sex codes, birth dates, parents after progeny and parents of the wrong sex.
void check_pedigree(Checks& c, const Store& st, const LateParents& late);
// hap.filled holding a line for too few genotyped animals.
void check_filled(Checks& c, const Store& st, int32_t filled_records);
// Recorded sires or dams rejected far more often than wrong records explain.
void check_rejections(Checks& c, const CheckTally& t);
// The count of warnings; with TAVREL_STRICT set (and not "0") a run with warnings
// ends with kExitWarnings. Returns the exit status.
int finish_checks(const Checks& c);

}  // namespace tav
