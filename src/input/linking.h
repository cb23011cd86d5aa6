// Parent linking, the new-animal pedigree file and the progeny lists.
#pragma once

#include <cstdint>
#include <vector>

#include "input/textfile.h"
#include "store/progeny.h"
#include "store/store.h"
#include "text/outfile.h"

namespace tav {

// Turns parent numbers into rows, dropping (with a console line) every parent that
// does not come before its child. In priors mode (newanimped given) writes the
// identifiers of the new pedigree animals and their count line.
void link_parents(Store& st, OutFile* newanimped);
// Builds the progeny lists of every parent row (each new child in front).
void build_progeny_lists(Store& st);
// Reads the population pedigree and notes, per row (named[row], rows 0..nrec), the
// parent roles it is named in there: bit 0 as a sire, bit 1 as a dam. Reads only
// the rows' hash, so it can run while the parents are linked and the progeny lists
// built. Writes the record count line.
void read_population(Store& st, TextFile& pedigrees, std::vector<uint8_t>& named);
// Marks the parents named in the population pedigree whose progeny lie only
// outside the loaded pedigree (list head -1), once the progeny lists are built.
void mark_named(Store& st, const std::vector<uint8_t>& named);
// Both in turn.
void mark_population(Store& st, TextFile& pedigrees);

}  // namespace tav
