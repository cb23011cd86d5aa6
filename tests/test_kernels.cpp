// The vectorised segment counts against the plain loops, for both number widths,
// on lengths around the vector widths, with zeros, negative numbers, the 16-bit
// extremes and long runs whose lane counters must be summed before they overflow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "search/fast/kernels.h"

using namespace tav;

namespace {

template <class T>
struct Runs {
  std::vector<T> w1, w2, c1, c2;
};

// Numbers drawn from a few values, so every kind of equality is frequent.
template <class T>
Runs<T> draw(std::mt19937& rng, int32_t n, const std::vector<T>& values) {
  Runs<T> r;
  for (auto* v : {&r.w1, &r.w2, &r.c1, &r.c2}) {
    v->resize(static_cast<size_t>(n));
    for (T& x : *v) x = values[rng() % values.size()];
  }
  return r;
}

template <class T>
void compare_random(const std::vector<T>& values) {
  std::mt19937 rng(7);
  for (int32_t n = 0; n <= 200; ++n) {
    for (int rep = 0; rep < 3; ++rep) {
      const Runs<T> r = draw<T>(rng, n, values);
      const T *w1 = r.w1.data(), *w2 = r.w2.data(), *c1 = r.c1.data(), *c2 = r.c2.data();
      ASSERT_EQ(shared_vec(w1, w2, c1, c2, n), shared_plain(w1, w2, c1, c2, n)) << "n " << n;
      ASSERT_EQ(equal_vec(w1, w2, c1, c2, n), equal_plain(w1, w2, c1, c2, n)) << "n " << n;
    }
  }
}

}  // namespace

TEST(Kernels, VectorisedAgreeWithPlain) {
  compare_random<int16_t>({0, 1, 2, -1, INT16_MAX, INT16_MIN + 1, 300});
  compare_random<int32_t>({0, 1, 2, -1, INT32_MAX, INT32_MIN, 70000});
}

TEST(Kernels, HandCounts) {
  // Segment by segment: w = (1,2) against c = (2,9): shared, equal 1; w = (0,5)
  // against (0,0): shared (zeros compare), equal 0 (a zero working number counts
  // nothing); w = (3,3) against (3,3): shared, equal 4; w = (4,6) against (7,8):
  // nothing.
  const int16_t w1[] = {1, 0, 3, 4}, w2[] = {2, 5, 3, 6}, c1[] = {2, 0, 3, 7}, c2[] = {9, 0, 3, 8};
  EXPECT_EQ(shared_vec(w1, w2, c1, c2, 4), 3);
  EXPECT_EQ(equal_vec(w1, w2, c1, c2, 4), 5);
  EXPECT_EQ(shared_plain(w1, w2, c1, c2, 4), 3);
  EXPECT_EQ(equal_plain(w1, w2, c1, c2, 4), 5);
}

// Every segment matches: 16-bit lane counters would overflow without the block sums.
TEST(Kernels, LongRunsDoNotOverflow) {
  const int32_t n = 70000 * 32 + 13;
  const std::vector<int16_t> same(static_cast<size_t>(n), 7);
  const int16_t* p = same.data();
  EXPECT_EQ(shared_vec(p, p, p, p, n), n);
  EXPECT_EQ(equal_vec(p, p, p, p, n), 4 * n);
  const std::vector<int32_t> same32(static_cast<size_t>(n), 7);
  const int32_t* q = same32.data();
  EXPECT_EQ(shared_vec(q, q, q, q, n), n);
  EXPECT_EQ(equal_vec(q, q, q, q, n), 4 * n);
}

// The bounded dam count: exact whenever the exact count reaches `need`, below `need`
// otherwise, with the bound a caller forms from the nonzero working numbers and the
// candidate's equal segments of the blocks still to count.
TEST(Kernels, BoundedCountIsExactWhereItMatters) {
  std::mt19937 rng(11);
  for (int32_t n : {0, 1, 127, 128, 129, 300, 533}) {
    for (int rep = 0; rep < 200; ++rep) {
      const Runs<int16_t> r = draw<int16_t>(rng, n, {0, 1, 2, 3});
      const int32_t blocks = (n + kBoundBlock - 1) / kBoundBlock;
      std::vector<int32_t> rest(static_cast<size_t>(blocks) + 1, 0), homo(rest.size(), 0);
      for (int32_t b = blocks - 1; b >= 0; --b) {
        int32_t k = 0, h = 0;
        for (int32_t s = b * kBoundBlock; s < std::min(n, (b + 1) * kBoundBlock); ++s) {
          const size_t i = static_cast<size_t>(s);
          k += (r.w1[i] != 0) + (r.w2[i] != 0);
          h += r.c1[i] == r.c2[i];
        }
        rest[static_cast<size_t>(b)] = rest[static_cast<size_t>(b) + 1] + k;
        homo[static_cast<size_t>(b)] = homo[static_cast<size_t>(b) + 1] + h;
      }
      const int16_t *w1 = r.w1.data(), *w2 = r.w2.data(), *c1 = r.c1.data(), *c2 = r.c2.data();
      const int32_t exact = equal_plain(w1, w2, c1, c2, n);
      // A need drawn at random, and needs at the exact count's edge.
      const int32_t drawn = static_cast<int32_t>(rng() % static_cast<uint32_t>(2 * n + 2));
      for (const int32_t need : {drawn, exact, exact + 1}) {
        const int32_t got = equal_vec_bound(w1, w2, c1, c2, n, rest.data(), homo.data(), need);
        if (exact >= need) {
          ASSERT_EQ(got, exact) << "n " << n << " need " << need;
        } else {
          ASSERT_LT(got, need) << "n " << n << " need " << need;
        }
      }
    }
  }
}
