// The strict parent test's count for one pair of genotyped animals: on the autosomal
// segments where both carry known haplotypes, how many the pair shares a haplotype
// on and how many it shares none on (opposing segments). A true parent passes on to
// its progeny one of its two haplotypes in every segment, so its opposing segments
// are only the noise of the data; a grandparent, sib or uncle opposes on a quarter
// to a half of them.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "base/bigalloc.h"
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

// The first segments of both runs of every genotyped index, side by side: what a
// capped count reads before it mostly stops, in one stretch of memory rather than
// two far apart.
struct Heads {
  static constexpr int32_t kSegs = 128;
  int32_t len = 0;  // segments held of each run: min(n, kSegs)
  bool narrow = false;
  std::vector<int16_t, tav::BigAlloc<int16_t>> h16;  // by index: kSegs of run 1, kSegs of run 2
  std::vector<int32_t, tav::BigAlloc<int32_t>> h32;

  const char* at(int32_t c) const {
    const size_t i = static_cast<size_t>(c) * 2 * kSegs;
    return narrow ? reinterpret_cast<const char*>(h16.data() + i) : reinterpret_cast<const char*>(h32.data() + i);
  }
};

// The heads of the first n segments of every genotyped index of the store (1..gcap).
void build_heads(const tav::Store& st, int32_t n, Heads& h);

// count_pair of a candidate whose first segments are read from its head.
PairCount count_pair(const tav::Store& st, const Heads& h, int32_t g, int32_t c, int32_t n, int32_t cap);

// Asks the processor for the head of genotyped index c, which a count of c reads
// first.
inline void prefetch_pair(const Heads& h, int32_t c) {
  const char* a = h.at(c);
  const size_t bytes = static_cast<size_t>(h.len) * 2 * (h.narrow ? 2 : 4);
  for (size_t i = 0; i < bytes; i += 64) __builtin_prefetch(a + i);
}

// Of an animal's two different numbers x and y on a segment, the one its parent
// (numbers u and v) did not pass on, where the parent carries exactly one of them;
// 0 when it carries both or neither, or either of its numbers is unknown.
inline int32_t not_passed(int32_t x, int32_t y, int32_t u, int32_t v) {
  if (u == 0 || v == 0) return 0;
  const bool xp = x == u || x == v, yp = y == u || y == v;
  return xp == yp ? 0 : (xp ? y : x);
}

// Whether the candidate looks like the animal's own clone or identical twin: it
// carries both of the animal's numbers on nearly every segment where they differ,
// which a parent does only where the other parent passed on the same haplotype.
inline bool clone_like(const PairCount& p) { return p.het >= 20 && p.both * 10 >= p.het * 9; }

}  // namespace trep
