// Parent linking, the new-animal pedigree file and the progeny lists.
#pragma once

#include "input/textfile.h"
#include "store/progeny.h"
#include "store/store.h"
#include "text/outfile.h"

namespace tav {

// Turns parent numbers into rows, dropping (with a console line) every parent that
// does not come before its child. In priors mode (newanimped given) writes the
// identifiers of the new pedigree animals and their count line.
// Returns the number of parent links dropped that way, and the first of them.
struct LateParents {
  int32_t count = 0;
  int32_t child = 0, parent = 0;  // rows of the first
};
LateParents link_parents(Store& st, OutFile* newanimped);
// Builds the progeny lists of every parent row (each new child in front).
void build_progeny_lists(Store& st);
// Reads the population pedigree (writing its record count line) and marks the
// parents named there whose progeny lie only outside the loaded pedigree (list head
// -1), once the progeny lists are built.
void mark_population(Store& st, TextFile& pedigrees);

}  // namespace tav
