// What a scan compares, in the number type T of the haplotype table: the table's
// runs of each candidate and the animal's two working runs, with the count kernels
// for that type (plain ones in the reference scans).
#pragma once

#include <algorithm>
#include <cstdint>

#include "search/fast/kernels.h"
#include "search/state.h"

namespace tav {

template <class T>
struct HapView {
  const Store& st;
  const T* w1;
  const T* w2;
  int32_t len;  // numbers compared per run: n, or n padded (see hapview<int16_t>)
  bool plain;
  const int32_t* rest;  // Work::rest, set for these working numbers

  // Segments 1..n shared with genotyped index g (the count of scorework).
  int32_t shared(int32_t g) const {
    const T* c1 = st.runs<T>(g, 1);
    const T* c2 = c1 + st.hapstride;
    return plain ? shared_plain(w1, w2, c1, c2, len) : shared_vec(w1, w2, c1, c2, len);
  }
  // Equalities of the nonzero working numbers with g's (the dam count).
  int32_t equal(int32_t g) const {
    const T* c1 = st.runs<T>(g, 1);
    const T* c2 = c1 + st.hapstride;
    return plain ? equal_plain(w1, w2, c1, c2, len) : equal_vec(w1, w2, c1, c2, len);
  }
  // The dam count when it is at least `need`, else some count below `need`. `homo`:
  // g's segments with equal numbers on both runs, from each block of kBoundBlock
  // segments on (ScanRows::homo). A working number adds at most 1 on a segment, or
  // 2 where g carries it twice, so the segments still to count add at most their
  // nonzero working numbers plus 2 * homo.
  int32_t equal_atleast(int32_t g, const int32_t* homo, int32_t need) const {
    if (plain) return equal(g);
    const T* c1 = st.runs<T>(g, 1);
    const T* c2 = c1 + st.hapstride;
    return equal_vec_bound(w1, w2, c1, c2, len, rest, homo, need);
  }
};

// Fills w.rest for the working numbers of segments 1..n, over blocks of len numbers.
inline void set_rest(Work& w, int32_t n, int32_t len) {
  const int32_t blocks = (len + kBoundBlock - 1) / kBoundBlock;
  int32_t* rest = w.rest.data();
  rest[blocks] = 0;
  for (int32_t b = blocks - 1; b >= 0; --b) {
    int32_t k = 0;
    for (int32_t s = b * kBoundBlock; s < std::min(n, (b + 1) * kBoundBlock); ++s) {
      k += (w.w1()[s] != 0) + (w.w2()[s] != 0);
    }
    rest[b] = rest[b + 1] + k;
  }
}

// The view of the working haplotypes as they stand now (segments 1..n). For a
// 16-bit table they are copied into workhap16 first, so the view is valid until
// workhap changes; the copy is padded with kNoHap16, which counts nothing, up to a
// whole number of vectors when the table's runs are padded as far.
template <class T>
HapView<T> hapview(const Store& st, Work& w, int32_t n);

template <>
inline HapView<int32_t> hapview<int32_t>(const Store& st, Work& w, int32_t n) {
  set_rest(w, n, n);
  return {st, w.w1(), w.w2(), n, st.refscan, w.rest.data()};
}

template <>
inline HapView<int16_t> hapview<int16_t>(const Store& st, Work& w, int32_t n) {
  const int32_t stride = padded_run(w.nseg);
  int16_t* n1 = w.workhap16.data();
  int16_t* n2 = n1 + stride;
  // Working numbers are the animal's own (they fit, as the table is 16-bit) or 0.
  const auto narrow = [](int32_t v) { return static_cast<int16_t>(v); };
  std::transform(w.w1(), w.w1() + n, n1, narrow);
  std::transform(w.w2(), w.w2() + n, n2, narrow);
  const int32_t len = padded_run(n) <= st.hapstride ? padded_run(n) : n;
  std::fill(n1 + n, n1 + len, kNoHap16);
  std::fill(n2 + n, n2 + len, kNoHap16);
  set_rest(w, n, len);
  return {st, n1, n2, len, false, w.rest.data()};
}

}  // namespace tav
