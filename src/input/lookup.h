// Animal-number lookups shared by the haplotype-side readers.
#pragma once

#include <cstdint>

#include "store/nhash.h"
#include "store/store.h"

namespace tav {

// Hash slot of an animal number; 0 when it is not in the pedigree (or is 0).
inline int32_t find_slot(Store& st, int32_t anim) {
  return nhash(anim, kHashFind, st.hashtab.data(), st.maxkey, st.nkeys);
}

// Row of an animal number (the first row that carried it); 0 when unknown.
inline int32_t find_row(Store& st, int32_t anim) {
  return st.slotrow[static_cast<size_t>(find_slot(st, anim))];
}

}  // namespace tav
