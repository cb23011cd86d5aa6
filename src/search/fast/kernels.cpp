#include "search/fast/kernels.h"

#include <algorithm>
#include <cstring>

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

// Four words in one vector (two halves without AVX2). The block's words are held in
// W / 4 of them, written out so that the counters stay in vector registers however
// the compiler weighs the loops.
using V4 = uint64_t __attribute__((vector_size(32)));
template <int W>
using Vs = V4[W / 4];

// (By reference: a vector returned by value would change the calling convention
// between the clones.)
[[gnu::always_inline]] inline void load4(V4& x, const uint64_t* p) { std::memcpy(&x, p, sizeof x); }

// Adds the 4-plane counter (p0..p3) into the block's counters q (nb planes).
template <int W>
[[gnu::always_inline]] inline void add_small(V4 (&q)[16][W / 4], const Vs<W>& p0, const Vs<W>& p1,
                                             const Vs<W>& p2, const Vs<W>& p3, int32_t nb) {
  constexpr int N = W / 4;
  V4 carry[N] = {};
  const Vs<W>* add[4] = {&p0, &p1, &p2, &p3};
  const int32_t low = std::min(nb, 4);
  for (int32_t b = 0; b < low; ++b) {
    const Vs<W>& a = *add[b];
    for (int j = 0; j < N; ++j) {
      const V4 t = q[b][j];
      q[b][j] = t ^ a[j] ^ carry[j];
      carry[j] = (t & a[j]) | (carry[j] & (t ^ a[j]));
    }
  }
  for (int32_t b = low; b < nb; ++b) {
    for (int j = 0; j < N; ++j) {
      const V4 t = q[b][j];
      q[b][j] = t ^ carry[j];
      carry[j] = t & carry[j];
    }
  }
}

// Adds the words x[0..W) into the 4-plane counter p0..p3.
template <int W>
[[gnu::always_inline]] inline void add_bits(Vs<W>& p0, Vs<W>& p1, Vs<W>& p2, Vs<W>& p3, const V4 (&x)[W / 4]) {
  for (int j = 0; j < W / 4; ++j) {
    const V4 c0 = p0[j] & x[j];
    p0[j] ^= x[j];
    const V4 c1 = p1[j] & c0;
    p1[j] ^= c0;
    const V4 c2 = p2[j] & c1;
    p2[j] ^= c1;
    p3[j] ^= c2;
  }
}

template <int W>
[[gnu::always_inline]] inline void store_planes(const V4 (&q)[16][W / 4], int32_t nb, uint64_t* planes,
                                                int32_t stride, int32_t w0) {
  for (int32_t b = 0; b < nb; ++b) {
    for (int j = 0; j < W / 4; ++j) {
      std::memcpy(planes + static_cast<size_t>(b) * static_cast<size_t>(stride) + w0 + 4 * j, &q[b][j], sizeof(V4));
    }
  }
}

// The largest count of the block's counters q (nb planes), found plane by plane
// from the highest: the lanes that have the bit where any lane still in the running
// has it stay in the running.
template <int W>
[[gnu::always_inline]] inline int32_t block_max(const V4 (&q)[16][W / 4], int32_t nb) {
  V4 in[W / 4];
  for (int j = 0; j < W / 4; ++j) in[j] = ~V4{};
  int32_t most = 0;
  for (int32_t b = nb - 1; b >= 0; --b) {
    V4 t[W / 4];
    V4 any = {};
    for (int j = 0; j < W / 4; ++j) {
      t[j] = in[j] & q[b][j];
      any |= t[j];
    }
    if ((any[0] | any[1] | any[2] | any[3]) == 0) continue;
    for (int j = 0; j < W / 4; ++j) in[j] = t[j];
    most |= int32_t{1} << b;
  }
  return most;
}

// Segments between two looks at the bound of a block.
constexpr int32_t kLook = 15;

// True when the block's counts after segments 0..s-1 cannot reach `need`.
template <int W>
[[gnu::always_inline]] inline bool below(const V4 (&q)[16][W / 4], int32_t nb, const int32_t* rest, int32_t s,
                                         int32_t need) {
  return rest[s] < need && block_max<W>(q, nb) + rest[s] < need;
}

// One block of W words from word w0 on: the counters of the block stay in
// registers while every segment is added. Each segment's bits go first into a
// 4-plane counter (15 segments at most, so it cannot overflow), which is then added
// into the block's full counters, and the bound is looked at.
template <int W>
[[gnu::always_inline]] inline bool counts_block(const uint64_t* const* a1, const uint64_t* const* a2, int32_t n,
                                                int32_t w0, int32_t nb, uint64_t* planes, int32_t stride,
                                                const int32_t* rest, int32_t need) {
  V4 q[16][W / 4] = {};
  for (int32_t s = 0; s < n;) {
    Vs<W> p0 = {}, p1 = {}, p2 = {}, p3 = {};
    const int32_t end = std::min(n, s + kLook);
    for (; s < end; ++s) {
      const uint64_t* x1 = a1[s] + w0;
      const uint64_t* x2 = a2[s] + w0;
      if (s + kAhead < n) {
        __builtin_prefetch(a1[s + kAhead] + w0);
        __builtin_prefetch(a2[s + kAhead] + w0);
      }
      V4 x[W / 4];
      for (int j = 0; j < W / 4; ++j) {
        V4 y1, y2;
        load4(y1, x1 + 4 * j);
        load4(y2, x2 + 4 * j);
        x[j] = y1 | y2;
      }
      add_bits<W>(p0, p1, p2, p3, x);
    }
    add_small<W>(q, p0, p1, p2, p3, nb);
    if (below<W>(q, nb, rest, s, need)) return false;
  }
  if (below<W>(q, nb, rest, n, need)) return false;
  store_planes<W>(q, nb, planes, stride, w0);
  return true;
}

template <int W>
[[gnu::always_inline]] inline bool sums_block(const uint64_t* const* a, int32_t n, int32_t w0, int32_t nb,
                                              uint64_t* planes, int32_t stride, const int32_t* rest,
                                              int32_t need) {
  V4 q[16][W / 4] = {};
  int32_t look = kLook;
  for (int32_t s = 0; s < n;) {
    Vs<W> p0 = {}, p1 = {}, p2 = {}, p3 = {};
    const int32_t end = std::min(n, s + 3);  // at most 12 in the 4-plane counter
    for (; s < end; ++s) {
      for (int i = 0; i < 4; ++i) {
        const uint64_t* y = a[4 * static_cast<size_t>(s) + static_cast<size_t>(i)] + w0;
        if (s + kAhead < n) __builtin_prefetch(a[4 * static_cast<size_t>(s + kAhead) + static_cast<size_t>(i)] + w0);
        V4 x[W / 4];
        for (int j = 0; j < W / 4; ++j) load4(x[j], y + 4 * j);
        add_bits<W>(p0, p1, p2, p3, x);
      }
    }
    add_small<W>(q, p0, p1, p2, p3, nb);
    if (s >= look) {
      if (below<W>(q, nb, rest, s, need)) return false;
      look = s + kLook;
    }
  }
  if (below<W>(q, nb, rest, n, need)) return false;
  store_planes<W>(q, nb, planes, stride, w0);
  return true;
}

}  // namespace

TAV_CLONES bool bit_counts_block(const uint64_t* const* a1, const uint64_t* const* a2, int32_t n, int32_t w0,
                                 int32_t words, int32_t nb, uint64_t* planes, int32_t stride, const int32_t* rest,
                                 int32_t need) {
  return words == kW ? counts_block<kW>(a1, a2, n, w0, nb, planes, stride, rest, need)
                     : counts_block<kTail>(a1, a2, n, w0, nb, planes, stride, rest, need);
}

TAV_CLONES bool bit_sums_block(const uint64_t* const* a, int32_t n, int32_t w0, int32_t words, int32_t nb,
                               uint64_t* planes, int32_t stride, const int32_t* rest, int32_t need) {
  return words == kW ? sums_block<kW>(a, n, w0, nb, planes, stride, rest, need)
                     : sums_block<kTail>(a, n, w0, nb, planes, stride, rest, need);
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
