// Parent linking, the new-animal pedigree file and the progeny lists.
#pragma once

#include "input/textfile.h"
#include "store/store.h"
#include "text/outfile.h"

namespace tav {

// Turns parent numbers into rows, dropping (with a console line) every parent that
// does not come before its child. In priors mode (newanimped given) writes the
// identifiers of the new pedigree animals and their count line.
void link_parents(Store& st, OutFile* newanimped);
// Builds the progeny lists of every parent row (each new child in front).
void build_progeny_lists(Store& st);
// Marks, from the population pedigree, parents whose progeny lie only outside the
// loaded pedigree (list head -1); writes the record count line.
void mark_population(Store& st, TextFile& pedigrees);

// Visits every member of a progeny list: from `head` down to and including the
// member whose link is 0 (a head of 0 or -1 has no members). `link(c)` gives the
// next member after c.
template <class Link, class Visit>
inline void walk_progeny(int32_t head, Link link, Visit visit) {
  for (int32_t k = head; k > 0; k = link(k)) {
    if (!visit(k)) return;
  }
}

}  // namespace tav
