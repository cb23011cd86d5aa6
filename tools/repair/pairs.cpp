/*
 * Computes the strict parent test's counts for an animal and a candidate by walking both haplotype
 * runs of each, segment by segment. The plain count_pair reads both animals straight from the
 * store. The Heads variant reads the candidate's first len segments from a compact copy made once
 * by build_heads, then the rest from the store's runs. Both go through count16 or count32, chosen
 * by the store's element width, and then count_capped. count_capped counts in blocks of kBlock
 * segments and stops once the opposing segments pass the cap. build_heads must have read the same
 * store that the later counts read.
 */
#include "repair/pairs.h"

#include <algorithm>
#include <type_traits>

#include "base/isa.h"

namespace trep {

namespace {

// Adds segments s0..s1-1 (at most 64) to p. Branch-free, with counters as wide as the
// numbers, so that the compiler vectorises it.
template <class T>
[[gnu::always_inline]] inline void count_runs(const T* a1, const T* a2, const T* c1, const T* c2, int32_t s0,
                                              int32_t s1, PairCount& p) {
  using A = std::make_unsigned_t<T>;
  // Counters as wide as T suffice because one call covers at most kBlock = 64 segments. They are
  // added into p's 32-bit totals at the end.
  A known = 0, shared = 0, opp = 0, both = 0, het = 0;
  for (int32_t s = s0; s < s1; ++s) {
    const T x = a1[s], y = a2[s], u = c1[s], v = c2[s];
    // k marks a segment where all four numbers are known. mx and my mark that the animal's first
    // or second number is known and the candidate carries it on either run.
    const A k = static_cast<A>((x != 0) & (y != 0) & (u != 0) & (v != 0));
    const A mx = static_cast<A>((x != 0) & ((x == u) | (x == v)));
    const A my = static_cast<A>((y != 0) & ((y == u) | (y == v)));
    const A sh = static_cast<A>(mx | my);
    const A dif = static_cast<A>(x != y);
    known = static_cast<A>(known + k);
    shared = static_cast<A>(shared + sh);
    // For x=5, y=7, u=7, v=9: k=1, mx=0, my=1, so the segment adds to shared and het but not to
    // opp or both. With u=5 and v=7 it would also add to both. A segment with an unknown number
    // can add to shared but never to opp.
    opp = static_cast<A>(opp + (k & (sh ^ 1u)));
    het = static_cast<A>(het + (k & dif));
    both = static_cast<A>(both + (mx & my & dif));
  }
  p.known += known;
  p.shared += shared;
  p.opp += opp;
  p.both += both;
  p.het += het;
}

// Segments counted between checks of the cap.
constexpr int32_t kBlock = 64;

// The first `head` segments of the candidate are read from c1h and c2h, the rest
// from its runs c1 and c1 + stride.
template <class T>
[[gnu::always_inline]] inline PairCount count_capped(const T* a1, const T* c1, int32_t stride, int32_t n, int32_t cap,
                                                     const T* c1h, const T* c2h, int32_t head) {
  PairCount p;
  // The cap is checked only after each block, so a partial count can exceed cap by up to one
  // block's opposing segments.
  for (int32_t s0 = 0; s0 < n; s0 += kBlock) {
    const int32_t s1 = std::min(n, s0 + kBlock);
    // A block is read from the heads only when it lies wholly within them. With head 0 every block
    // reads the store. Because kSegs = 128 is a multiple of 64, a full head serves blocks 0..63
    // and 64..127.
    if (s1 <= head) {
      // a1 + stride is taken as the animal's second run, so the store must keep both runs of an
      // index hapstride elements apart.
      count_runs(a1, a1 + stride, c1h, c2h, s0, s1, p);
    } else {
      count_runs(a1, a1 + stride, c1, c1 + stride, s0, s1, p);
    }
    // No check follows the last block. For example, with n = 100 and cap = 3, a first block with
    // 10 opposing segments stops the count as partial, but with n = 64 the count is never partial.
    if (p.opp > cap && s0 + kBlock < n) {
      p.partial = true;
      break;
    }
  }
  return p;
}

TAV_CLONES PairCount count16(const int16_t* a1, const int16_t* c1, int32_t stride, int32_t n, int32_t cap,
                             const int16_t* c1h, const int16_t* c2h, int32_t head) {
  return count_capped(a1, c1, stride, n, cap, c1h, c2h, head);
}

TAV_CLONES PairCount count32(const int32_t* a1, const int32_t* c1, int32_t stride, int32_t n, int32_t cap,
                             const int32_t* c1h, const int32_t* c2h, int32_t head) {
  return count_capped(a1, c1, stride, n, cap, c1h, c2h, head);
}

template <class T>
void copy_heads(const tav::Store& st, T* out, int32_t len) {
  for (int32_t c = 1; c <= st.gcap; ++c) {
    // Index c's head starts at c * 2 * kSegs, with kSegs of run 1 followed by kSegs of run 2. For
    // c = 3 that is offset 768, with run 2 at 896. Index 0's slot stays zero.
    T* h = out + static_cast<size_t>(c) * 2 * Heads::kSegs;
    const T* r1 = st.runs<T>(c, 1);
    const T* r2 = st.runs<T>(c, 2);
    std::copy(r1, r1 + len, h);
    std::copy(r2, r2 + len, h + Heads::kSegs);
  }
}

}  // namespace

PairCount count_pair(const tav::Store& st, int32_t g, int32_t c, int32_t n, int32_t cap) {
  if (st.narrow) {
    return count16(st.runs<int16_t>(g, 1), st.runs<int16_t>(c, 1), st.hapstride, n, cap, nullptr, nullptr, 0);
  }
  return count32(st.runs<int32_t>(g, 1), st.runs<int32_t>(c, 1), st.hapstride, n, cap, nullptr, nullptr, 0);
}

void build_heads(const tav::Store& st, int32_t n, Heads& h) {
  // Resetting first means a build on a store of the other width leaves no stale vector behind.
  h = Heads{};
  h.narrow = st.narrow;
  // A negative n gives len 0, so no segment is read from the heads.
  h.len = std::clamp(n, 0, Heads::kSegs);
  // Every index the haplotype table holds: a row's index may lie beyond ngeno (the
  // animal of an unpaired last haplotype line).
  const size_t size = (static_cast<size_t>(st.gcap) + 1) * 2 * Heads::kSegs;
  if (h.narrow) {
    tav::fresh_zeros(h.h16, size);
    copy_heads(st, h.h16.data(), h.len);
  } else {
    tav::fresh_zeros(h.h32, size);
    copy_heads(st, h.h32.data(), h.len);
  }
}

PairCount count_pair(const tav::Store& st, const Heads& h, int32_t g, int32_t c, int32_t n, int32_t cap) {
  // Same offset as copy_heads uses, so the head read is candidate c's.
  const size_t i = static_cast<size_t>(c) * 2 * Heads::kSegs;
  if (st.narrow) {
    const int16_t* ch = h.h16.data() + i;
    return count16(st.runs<int16_t>(g, 1), st.runs<int16_t>(c, 1), st.hapstride, n, cap, ch, ch + Heads::kSegs,
                   h.len);
  }
  const int32_t* ch = h.h32.data() + i;
  return count32(st.runs<int32_t>(g, 1), st.runs<int32_t>(c, 1), st.hapstride, n, cap, ch, ch + Heads::kSegs,
                 h.len);
}

}  // namespace trep
