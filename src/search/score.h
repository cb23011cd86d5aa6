// Segment counts between the animal and a relative or candidate, over the
// autosomal segments 1..n (n = xseg - 1; index s-1 here). A haplotype number x
// occurs in a pair (r1, r2) when x == r1 or x == r2.
#pragma once

#include <cstdint>

#include "search/state.h"
#include "store/store.h"

namespace tav {

// Parent check: the animal's own numbers (0 never matches) against the parent's
// pair; hapside[s] = 1 when the first matched, else 2 when the second did. With
// `clear`, the matched working number is set to 0. Callers zero hapside first.
int32_t scoreparent(const Store& st, Work& w, int32_t gi, int32_t pargi, bool clear, int32_t n);
// Working numbers (zeros compared like any number) against a relative's pair;
// hapside as in scoreparent. Callers zero hapside first.
int32_t scorework(const Store& st, Work& w, int32_t relgi, int32_t n);
// The count of scorework without any side record (plain loop; the scans count with
// the kernels of fast/).
int32_t countwork(const Store& st, const Work& w, int32_t relgi, int32_t n);
// Candidate score of the sire and grandsire scan: candside[s] = 2 when the second
// working number occurs, else 1 when the first does; candside is zeroed here.
int32_t scorecand(const Store& st, Work& w, int32_t candgi, int32_t n);
// Full-sib count: for each nonzero own number, how many of the sib's two numbers
// equal it (0 to 4 per segment).
int32_t scoresib(const Store& st, int32_t gi, int32_t sibgi, int32_t n);
// Copies the animal's own numbers of segments 1..n into workhap.
void load_workhap(const Store& st, Work& w, int32_t gi, int32_t n);

}  // namespace tav
