#include "search/fast/kernels.h"

#include <algorithm>

#include "base/isa.h"

// Each count is compiled for AVX2 and for the base instruction set (TAV_CLONES);
// the loops are written so that the compiler vectorises them (branch-free, with
// lane counters as wide as the numbers). A 512-bit version was measured slower
// than the 256-bit one on the machines at hand (AMD EPYC), so it is not built.

namespace tav {

namespace {

// Counter of one block: as wide as the numbers, so a vector lane of counts is as
// wide as a lane of numbers; blocks are short enough that it cannot overflow when
// each segment adds at most `per`.
template <class T> struct Lane;
template <> struct Lane<int16_t> {
  using type = uint16_t;
  static constexpr int32_t block(int32_t per) { return 65535 / per; }
};
template <> struct Lane<int32_t> {
  using type = uint32_t;
  static constexpr int32_t block(int32_t per) { return INT32_MAX / per; }
};

template <class T>
[[gnu::always_inline]] inline int32_t shared_loop(const T* w1, const T* w2, const T* c1, const T* c2,
                                                  int32_t n) {
  using A = typename Lane<T>::type;
  int32_t count = 0;
  for (int32_t from = 0; from < n;) {
    const int32_t to = from + std::min(n - from, Lane<T>::block(1));
    A acc = 0;
    for (int32_t s = from; s < to; ++s) {
      acc += static_cast<A>((w1[s] == c1[s]) | (w1[s] == c2[s]) | (w2[s] == c1[s]) | (w2[s] == c2[s]));
    }
    count += static_cast<int32_t>(acc);
    from = to;
  }
  return count;
}

template <class T>
[[gnu::always_inline]] inline int32_t equal_loop(const T* w1, const T* w2, const T* c1, const T* c2,
                                                 int32_t n) {
  using A = typename Lane<T>::type;
  int32_t count = 0;
  for (int32_t from = 0; from < n;) {
    const int32_t to = from + std::min(n - from, Lane<T>::block(4));
    A acc = 0;
    for (int32_t s = from; s < to; ++s) {
      // All ones where the working number is not 0, else 0.
      const A a = static_cast<A>(A(0) - static_cast<A>(w1[s] != 0));
      const A b = static_cast<A>(A(0) - static_cast<A>(w2[s] != 0));
      acc += static_cast<A>(a & static_cast<A>((w1[s] == c1[s]) + (w1[s] == c2[s]))) +
             static_cast<A>(b & static_cast<A>((w2[s] == c1[s]) + (w2[s] == c2[s])));
    }
    count += static_cast<int32_t>(acc);
    from = to;
  }
  return count;
}

template <class T>
[[gnu::always_inline]] inline int32_t equal_bound_loop(const T* w1, const T* w2, const T* c1, const T* c2,
                                                       int32_t n, const int32_t* rest, const int32_t* homo,
                                                       int32_t need) {
  int32_t count = 0;
  for (int32_t b = 0, from = 0; from < n; ++b, from += kBoundBlock) {
    const int32_t len = std::min(kBoundBlock, n - from);
    count += equal_loop(w1 + from, w2 + from, c1 + from, c2 + from, len);
    if (count + rest[b + 1] + 2 * homo[b + 1] < need) break;
  }
  return count;
}

}  // namespace

TAV_CLONES int32_t shared_vec(const int16_t* w1, const int16_t* w2, const int16_t* c1, const int16_t* c2,
                              int32_t n) {
  return shared_loop(w1, w2, c1, c2, n);
}

TAV_CLONES int32_t shared_vec(const int32_t* w1, const int32_t* w2, const int32_t* c1, const int32_t* c2,
                              int32_t n) {
  return shared_loop(w1, w2, c1, c2, n);
}

TAV_CLONES int32_t equal_vec(const int16_t* w1, const int16_t* w2, const int16_t* c1, const int16_t* c2,
                             int32_t n) {
  return equal_loop(w1, w2, c1, c2, n);
}

TAV_CLONES int32_t equal_vec(const int32_t* w1, const int32_t* w2, const int32_t* c1, const int32_t* c2,
                             int32_t n) {
  return equal_loop(w1, w2, c1, c2, n);
}

TAV_CLONES int32_t equal_vec_bound(const int16_t* w1, const int16_t* w2, const int16_t* c1, const int16_t* c2,
                                   int32_t n, const int32_t* rest, const int32_t* homo, int32_t need) {
  return equal_bound_loop(w1, w2, c1, c2, n, rest, homo, need);
}

TAV_CLONES int32_t equal_vec_bound(const int32_t* w1, const int32_t* w2, const int32_t* c1, const int32_t* c2,
                                   int32_t n, const int32_t* rest, const int32_t* homo, int32_t need) {
  return equal_bound_loop(w1, w2, c1, c2, n, rest, homo, need);
}

namespace {

// Words of one block of the set counts: one cache line of each set. The last block
// of a count may be half as wide (kTail words).
constexpr int kW = 8;
constexpr int kTail = kCountWords;
// Segments ahead whose cache lines are asked for early: the sets of one scan lie
// scattered over the table of sets.
constexpr int32_t kAhead = 32;

// Adds the 4-plane counter (p0..p3) into the block's counters q (nb planes), word
// lane by word lane, so the additions of one plane run in vector lanes.
template <int W>
[[gnu::always_inline]] inline void add_small(uint64_t (&q)[16][W], const uint64_t* p0, const uint64_t* p1,
                                             const uint64_t* p2, const uint64_t* p3, int32_t nb) {
  uint64_t carry[W] = {};
  const uint64_t* add[4] = {p0, p1, p2, p3};
  const int32_t low = std::min(nb, 4);
  for (int32_t b = 0; b < low; ++b) {
    const uint64_t* a = add[b];
    for (int j = 0; j < W; ++j) {
      const uint64_t t = q[b][j];
      q[b][j] = t ^ a[j] ^ carry[j];
      carry[j] = (t & a[j]) | (carry[j] & (t ^ a[j]));
    }
  }
  for (int32_t b = low; b < nb; ++b) {
    for (int j = 0; j < W; ++j) {
      const uint64_t t = q[b][j];
      q[b][j] = t ^ carry[j];
      carry[j] = t & carry[j];
    }
  }
}

// Adds the bits word(j) of lanes j = 0..W-1 into the 4-plane counter p0..p3, word
// lane by word lane (`word` forms each word where it is added, so nothing is
// stored on the way).
template <int W, class Word>
[[gnu::always_inline]] inline void add_bits(uint64_t (&p0)[W], uint64_t (&p1)[W], uint64_t (&p2)[W],
                                            uint64_t (&p3)[W], Word&& word) {
  for (int j = 0; j < W; ++j) {
    const uint64_t x = word(j);
    const uint64_t c0 = p0[j] & x;
    p0[j] ^= x;
    const uint64_t c1 = p1[j] & c0;
    p1[j] ^= c0;
    const uint64_t c2 = p2[j] & c1;
    p2[j] ^= c1;
    p3[j] ^= c2;
  }
}

template <int W>
[[gnu::always_inline]] inline void store_planes(const uint64_t (&q)[16][W], int32_t nb, uint64_t* planes,
                                                int32_t stride, int32_t w0) {
  for (int32_t b = 0; b < nb; ++b) {
    for (int j = 0; j < W; ++j) planes[static_cast<size_t>(b) * static_cast<size_t>(stride) + w0 + j] = q[b][j];
  }
}

// One block of W words from word w0 on: the counters of the block stay in
// registers while every segment is added. Each segment's bits go first into a
// 4-plane counter (15 segments at most, so it cannot overflow), which is then added
// into the block's full counters.
template <int W>
[[gnu::always_inline]] inline void counts_block(const uint64_t* const* a1, const uint64_t* const* a2, int32_t n,
                                                int32_t w0, int32_t nb, uint64_t* planes, int32_t stride) {
  uint64_t q[16][W] = {};
  for (int32_t s = 0; s < n;) {
    uint64_t p0[W] = {}, p1[W] = {}, p2[W] = {}, p3[W] = {};
    const int32_t end = std::min(n, s + 15);
    for (; s < end; ++s) {
      const uint64_t* x1 = a1[s] + w0;
      const uint64_t* x2 = a2[s] + w0;
      if (s + kAhead < n) {
        __builtin_prefetch(a1[s + kAhead] + w0);
        __builtin_prefetch(a2[s + kAhead] + w0);
      }
      add_bits<W>(p0, p1, p2, p3, [x1, x2](int j) { return x1[j] | x2[j]; });
    }
    add_small<W>(q, p0, p1, p2, p3, nb);
  }
  store_planes<W>(q, nb, planes, stride, w0);
}

template <int W>
[[gnu::always_inline]] inline void sums_block(const uint64_t* const* a, int32_t n, int32_t w0, int32_t nb,
                                              uint64_t* planes, int32_t stride) {
  uint64_t q[16][W] = {};
  for (int32_t s = 0; s < n;) {
    uint64_t p0[W] = {}, p1[W] = {}, p2[W] = {}, p3[W] = {};
    const int32_t end = std::min(n, s + 3);  // at most 12 in the 4-plane counter
    for (; s < end; ++s) {
      for (int i = 0; i < 4; ++i) {
        const uint64_t* x = a[4 * static_cast<size_t>(s) + static_cast<size_t>(i)] + w0;
        if (s + kAhead < n) __builtin_prefetch(a[4 * static_cast<size_t>(s + kAhead) + static_cast<size_t>(i)] + w0);
        add_bits<W>(p0, p1, p2, p3, [x](int j) { return x[j]; });
      }
    }
    add_small<W>(q, p0, p1, p2, p3, nb);
  }
  store_planes<W>(q, nb, planes, stride, w0);
}

}  // namespace

TAV_CLONES void bit_counts(const uint64_t* const* a1, const uint64_t* const* a2, int32_t n, int32_t words,
                           int32_t nb, uint64_t* planes, int32_t stride) {
  int32_t w0 = 0;
  for (; w0 + kW <= words; w0 += kW) counts_block<kW>(a1, a2, n, w0, nb, planes, stride);
  if (w0 < words) counts_block<kTail>(a1, a2, n, w0, nb, planes, stride);
}

TAV_CLONES void bit_sums(const uint64_t* const* a, int32_t n, int32_t words, int32_t nb, uint64_t* planes,
                         int32_t stride) {
  int32_t w0 = 0;
  for (; w0 + kW <= words; w0 += kW) sums_block<kW>(a, n, w0, nb, planes, stride);
  if (w0 < words) sums_block<kTail>(a, n, w0, nb, planes, stride);
}

TAV_CLONES void add_planes(const uint64_t* planes, int32_t stride, int32_t nb, int32_t words, int32_t* count) {
  for (int32_t w = 0; w < words; ++w) {
    int32_t* c = count + static_cast<size_t>(w) * 64;
    for (int32_t b = 0; b < nb; ++b) {
      const uint64_t x = planes[static_cast<size_t>(b) * static_cast<size_t>(stride) + w];
      if (x == 0) continue;
      // Halves of 32 bits, so the lanes of counts and of shifts are as wide.
      const uint32_t lo = static_cast<uint32_t>(x);
      const uint32_t hi = static_cast<uint32_t>(x >> 32);
      for (uint32_t i = 0; i < 32; ++i) c[i] += static_cast<int32_t>(((lo >> i) & 1u) << b);
      for (uint32_t i = 0; i < 32; ++i) c[32 + i] += static_cast<int32_t>(((hi >> i) & 1u) << b);
    }
  }
}

}  // namespace tav
