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

// Fetches early the hash-table entries where a lookup of `anim` starts (its home
// slot and that slot's row), so that the lookup a few records later finds them in
// the cache: the lookups of a long file otherwise wait for memory one at a time.
inline void prefetch_lookup(const Store& st, int32_t anim) {
  if (anim == 0 || st.maxkey < 1) return;
  const int32_t s = nhash_home(anim, st.maxkey);
  __builtin_prefetch(st.hashtab.data() + s);
  __builtin_prefetch(st.slotrow.data() + s);
}

// Row of an animal number (the first row that carried it); 0 when unknown.
inline int32_t find_row(Store& st, int32_t anim) {
  return st.slotrow[static_cast<size_t>(find_slot(st, anim))];
}

}  // namespace tav
