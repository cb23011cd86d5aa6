// Segment-count kernels: the animal's two working haplotype runs (w1, w2) against a
// candidate's two runs (c1, c2), over segments 0..n-1. Each count has a plain scalar
// loop, which the reference scans use and against which the others are tested, and a
// vectorised version for 16-bit and for 32-bit haplotype numbers, compiled for
// several instruction sets and chosen when the program starts (a machine without
// the newest ones runs the baseline version).
#pragma once

#include <cstdint>

namespace tav {

// Segments where w1[s] or w2[s] equals c1[s] or c2[s]; zeros are compared like any
// other number.
template <class W, class C>
int32_t shared_plain(const W* w1, const W* w2, const C* c1, const C* c2, int32_t n) {
  int32_t count = 0;
  for (int32_t s = 0; s < n; ++s) {
    count += (w1[s] == c1[s]) | (w1[s] == c2[s]) | (w2[s] == c1[s]) | (w2[s] == c2[s]);
  }
  return count;
}

// For each nonzero w1[s] and w2[s], how many of c1[s], c2[s] equal it: 0 to 4 per
// segment. (The working and the candidate numbers may differ in width.)
template <class W, class C>
int32_t equal_plain(const W* w1, const W* w2, const C* c1, const C* c2, int32_t n) {
  int32_t count = 0;
  for (int32_t s = 0; s < n; ++s) {
    if (w1[s] != 0) count += (w1[s] == c1[s]) + (w1[s] == c2[s]);
    if (w2[s] != 0) count += (w2[s] == c1[s]) + (w2[s] == c2[s]);
  }
  return count;
}

// Segments per block of the bounded count below.
inline constexpr int32_t kBoundBlock = 128;

// The same counts, vectorised.
int32_t shared_vec(const int16_t* w1, const int16_t* w2, const int16_t* c1, const int16_t* c2, int32_t n);
int32_t shared_vec(const int32_t* w1, const int32_t* w2, const int32_t* c1, const int32_t* c2, int32_t n);
int32_t equal_vec(const int16_t* w1, const int16_t* w2, const int16_t* c1, const int16_t* c2, int32_t n);
int32_t equal_vec(const int32_t* w1, const int32_t* w2, const int32_t* c1, const int32_t* c2, int32_t n);

// equal_vec for a caller that only needs counts of at least `need`: block by block
// of kBoundBlock segments, it stops as soon as the count so far plus rest[b] +
// 2 * homo[b] is below `need`, and then returns a count below `need`; otherwise the
// exact count. rest[b]: the nonzero working numbers of the segments from block b
// on; homo[b]: the candidate's segments from block b on with equal numbers on both
// runs (a working number adds 1 to a segment at most, or 2 where the candidate
// carries it twice); both 0 at b = blocks.
int32_t equal_vec_bound(const int16_t* w1, const int16_t* w2, const int16_t* c1, const int16_t* c2, int32_t n,
                        const int32_t* rest, const int32_t* homo, int32_t need);
int32_t equal_vec_bound(const int32_t* w1, const int32_t* w2, const int32_t* c1, const int32_t* c2, int32_t n,
                        const int32_t* rest, const int32_t* homo, int32_t need);

// Words of bit sets that the set counts take in one step: a count runs over a
// multiple of them.
inline constexpr int32_t kCountWords = 4;

// Bit-sliced counts of one block of `words` 64-bit words from word w0 (kBitBlock
// words, or kCountWords for the last block of a count): for each bit position, the
// segments s = 0..n-1 (n <= 65535) whose a1[s] | a2[s] has the bit. Plane b (0..nb-1,
// nb planes enough for n) of the counts is written to planes[b * stride + w0 ...].
// Bounded: when, after some segments, the largest count of the block so far plus
// rest[s] (what the segments s..n-1 can add at most; rest[n] = 0) is below `need`,
// the count stops and returns false with the planes left as they were; otherwise
// true. A `need` of INT32_MIN never stops it.
bool bit_counts_block(const uint64_t* const* a1, const uint64_t* const* a2, int32_t n, int32_t w0, int32_t words,
                      int32_t nb, uint64_t* planes, int32_t stride, const int32_t* rest, int32_t need);

// The same where each segment adds the bits of four sets a[4 * s + 0..3] (a count
// of up to 4 per segment; 4 * n <= 65535).
bool bit_sums_block(const uint64_t* const* a, int32_t n, int32_t w0, int32_t words, int32_t nb, uint64_t* planes,
                    int32_t stride, const int32_t* rest, int32_t need);

// count[64 * w + i] += the number in bit i of the planes' word w, for w < words.
void add_planes(const uint64_t* planes, int32_t stride, int32_t nb, int32_t words, int32_t* count);

}  // namespace tav
