// The strict parent test's count for one pair of genotyped animals: on the autosomal
// segments where both carry known haplotypes, how many the pair shares a haplotype
// on and how many it shares none on (opposing segments). A true parent passes on to
// its progeny one of its two haplotypes in every segment, so its opposing segments
// are only the noise of the data; a grandparent, sib or uncle opposes on a quarter
// to a half of them.
#pragma once

#include <climits>
#include <cstdint>

#include "store/store.h"

namespace trep {

struct PairCount {
  int32_t known = 0;   // segments where all four numbers are known (nonzero)
  int32_t shared = 0;  // segments where the pair shares a haplotype number
  int32_t opp = 0;     // known segments where it shares none
  int32_t both = 0;    // segments where the candidate carries both of the animal's (different) numbers
  int32_t het = 0;     // known segments where the animal's two numbers differ
  bool partial = false;  // the count stopped early, past its cap of opposing segments

  float opp_share() const { return known > 0 ? static_cast<float>(opp) / static_cast<float>(known) : 1.0f; }
};

// Counts segments 1..n of genotyped indexes g (the animal) and c (the candidate). A
// segment on which either animal has an unknown number (0) counts as shared when a
// known number matches, and is otherwise left out. With a cap, the count may stop
// (partial) once the opposing segments exceed it: the shares counted so far then
// stand for the whole.
PairCount count_pair(const tav::Store& st, int32_t g, int32_t c, int32_t n, int32_t cap = INT32_MAX);

// Asks the processor for the first two blocks of segments of genotyped index c's two
// runs, which a count of c reads first.
inline void prefetch_pair(const tav::Store& st, int32_t c) {
  const char* a = st.narrow ? reinterpret_cast<const char*>(st.runs<int16_t>(c, 1))
                            : reinterpret_cast<const char*>(st.runs<int32_t>(c, 1));
  const size_t run = static_cast<size_t>(st.hapstride) * (st.narrow ? 2 : 4);
  const size_t lines = st.narrow ? 4 : 8;
  for (size_t i = 0; i < lines; ++i) {
    __builtin_prefetch(a + 64 * i);
    __builtin_prefetch(a + run + 64 * i);
  }
}

// Whether the candidate looks like the animal's own clone or identical twin: it
// carries both of the animal's numbers on nearly every segment where they differ,
// which a parent does only where the other parent passed on the same haplotype.
inline bool clone_like(const PairCount& p) { return p.het >= 20 && p.both * 10 >= p.het * 9; }

}  // namespace trep
