// Walks over the progeny lists of the store.
#pragma once

#include <cstdint>

#include "store/store.h"

namespace tav {

// Visits every member of parent row p's progeny list of kind k (1 any, 2 male,
// 3 female), from the head down to and including the member whose link is 0; a
// head of 0 or -1 has no members. Each member's link is taken through the role p
// has for it (its sire link when p is its sire, else its dam link), so the walk
// stays in p's list even when p is recorded as the sire of some progeny and the
// dam of others. `visit(k)` returns false to end the walk.
template <class Visit>
inline void walk_progeny(const Store& st, int32_t p, int k, Visit visit) {
  if (p <= 0) return;
  for (int32_t c = st.lastp(k, p); c > 0; c = st.nextp(k, st.sire(c) == p ? 1 : 2, c)) {
    if (!visit(c)) return;
  }
}

}  // namespace tav
