// Middle-sized tables carved from shared slabs, by their contract: every block comes
// zero-filled and aligned to 64 bytes, live blocks never overlap, and a block given
// back is returned (the bytes held drop back) and any block made after it comes
// zeroed again, wherever it is placed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/bigalloc.h"
#include "base/slab.h"

using namespace tav;

namespace {

bool all_are(const char* p, size_t n, char v) {
  return std::all_of(p, p + n, [v](char c) { return c == v; });
}

struct Block {
  char* p;
  size_t n;
};

// Makes a block of n bytes, checks that it is zeroed and aligned, and fills it with
// its own mark.
Block make(size_t n, char mark) {
  char* p = static_cast<char*>(slab_block(n));
  EXPECT_NE(p, nullptr) << n;
  if (p == nullptr) return {nullptr, 0};
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u) << n;
  EXPECT_TRUE(all_are(p, n, 0)) << n;
  std::memset(p, mark, n);
  return {p, n};
}

}  // namespace

TEST(Slab, LiveBlocksAreZeroedAlignedAndApart) {
  const size_t held = slab_bytes_held();
  const std::vector<size_t> sizes = {kSlabMin, 100000, 777777, kSlabMin + 1, 1500000, 64 * 1024 + 63};
  std::vector<Block> blocks;
  for (size_t i = 0; i < sizes.size(); ++i) blocks.push_back(make(sizes[i], static_cast<char>(i + 1)));
  // Each block still holds its own mark only: no later block overlapped it.
  for (size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_TRUE(all_are(blocks[i].p, blocks[i].n, static_cast<char>(i + 1))) << i;
  }
  EXPECT_GE(slab_bytes_held(), held + 1500000);
  for (const Block& b : blocks) EXPECT_TRUE(slab_free(b.p, b.n));
  EXPECT_EQ(slab_bytes_held(), held);
}

TEST(Slab, BlocksGivenBackAreReturnedAndComeBackZeroed) {
  const size_t held = slab_bytes_held();
  // Dirty blocks given back in a mixed order, then blocks of other sizes (some
  // spanning two freed neighbours) made over the same memory: each comes zeroed,
  // apart from the others.
  std::vector<Block> first;
  for (size_t n : {size_t{100000}, size_t{200000}, size_t{300000}}) first.push_back(make(n, 0x5a));
  EXPECT_TRUE(slab_free(first[1].p, first[1].n));
  EXPECT_TRUE(slab_free(first[0].p, first[0].n));
  EXPECT_TRUE(slab_free(first[2].p, first[2].n));
  std::vector<Block> again;
  for (size_t n : {size_t{290000}, size_t{kSlabMin}, size_t{250000}}) {
    again.push_back(make(n, static_cast<char>(again.size() + 1)));
  }
  for (size_t i = 0; i < again.size(); ++i) {
    EXPECT_TRUE(all_are(again[i].p, again[i].n, static_cast<char>(i + 1))) << i;
  }
  for (const Block& b : again) EXPECT_TRUE(slab_free(b.p, b.n));
  EXPECT_EQ(slab_bytes_held(), held);

  // A thousand tables made, dirtied and dropped in turn: each comes zeroed, and the
  // bytes held never grow past one table.
  for (int i = 0; i < 1000; ++i) {
    Table<int32_t> t(200000);
    EXPECT_LE(slab_bytes_held(), held + 200000 * sizeof(int32_t) + 64);
    ASSERT_EQ(t[12345], 0) << i;
    ASSERT_EQ(t[199999], 0) << i;
    std::fill(t.begin(), t.end(), i + 1);
  }
  EXPECT_EQ(slab_bytes_held(), held);

  int outside = 0;
  EXPECT_FALSE(slab_free(&outside, kSlabMin));
}
