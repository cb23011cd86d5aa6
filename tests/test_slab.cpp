// Middle-sized tables carved from shared slabs: every block comes zero-filled and
// aligned, blocks never overlap, and a block given back is used again (zeroed)
// instead of being lost, joined with its free neighbours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/bigalloc.h"
#include "base/slab.h"

using namespace tav;

namespace {

bool all_zero(const char* p, size_t n) {
  return std::all_of(p, p + n, [](char c) { return c == 0; });
}

}  // namespace

TEST(Slab, BlocksAreZeroAlignedAndApartAndComeBackZeroed) {
  const size_t held = slab_bytes_held();
  const std::vector<size_t> sizes = {kSlabMin, 100000, 777777, kSlabMin + 1, 1500000};
  std::vector<char*> blocks;
  for (size_t n : sizes) {
    char* p = static_cast<char*>(slab_block(n));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    EXPECT_TRUE(all_zero(p, n));
    std::memset(p, 0x5a, n);  // a later block must not overlap it
    blocks.push_back(p);
  }
  for (size_t i = 0; i < sizes.size(); ++i) {
    EXPECT_TRUE(std::all_of(blocks[i], blocks[i] + sizes[i], [](char c) { return c == 0x5a; })) << i;
  }
  // Given back in a mixed order: the two first blocks join, so a block of their
  // joint size fits where the first one was, and comes zeroed.
  EXPECT_TRUE(slab_free(blocks[1], sizes[1]));
  EXPECT_TRUE(slab_free(blocks[0], sizes[0]));
  char* joined = static_cast<char*>(slab_block(sizes[0] + 100000 - 64));
  EXPECT_EQ(joined, blocks[0]);
  EXPECT_TRUE(all_zero(joined, sizes[0] + 100000 - 64));
  EXPECT_TRUE(slab_free(joined, sizes[0] + 100000 - 64));
  for (size_t i = 2; i < sizes.size(); ++i) EXPECT_TRUE(slab_free(blocks[i], sizes[i]));
  EXPECT_EQ(slab_bytes_held(), held);

  // Blocks given back are used again: a thousand tables made and dropped in turn
  // take no more than the first.
  char* first = nullptr;
  for (int i = 0; i < 1000; ++i) {
    Table<int32_t> t(200000);
    if (first == nullptr) first = reinterpret_cast<char*>(t.data());
    EXPECT_EQ(reinterpret_cast<char*>(t.data()), first);
    EXPECT_EQ(t[12345], 0);
    t[12345] = i + 1;
  }
  EXPECT_EQ(slab_bytes_held(), held);

  int outside = 0;
  EXPECT_FALSE(slab_free(&outside, kSlabMin));
}
