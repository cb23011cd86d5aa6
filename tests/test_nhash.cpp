// The animal-number hash.
#include <gtest/gtest.h>

#include <vector>

#include "store/nhash.h"

using namespace tav;

TEST(Nhash, HomeSlots) {
  EXPECT_EQ(nhash_home(99999999, 200), 8);
  EXPECT_EQ(nhash_home(1, 10), 4);
  EXPECT_EQ(nhash_home(-1, 10), 4);
}

TEST(Nhash, InsertFindAndProbeOrder) {
  std::vector<int32_t> t(11, 0);
  int32_t count = 5;
  EXPECT_EQ(nhash(0, kHashInit, t.data(), 10, count), -1);
  EXPECT_EQ(count, 0);
  // Keys 1, 11, 21, 31 all have home slot 4: they take 4, 6, 8, 10, then 2.
  const int32_t keys[] = {1, 11, 21, 31};
  for (int32_t k : keys) ASSERT_EQ(nhash_home(k, 10), (k * 433 % 10) + 1);
  EXPECT_EQ(nhash(1, kHashInsert, t.data(), 10, count), 4);
  EXPECT_EQ(nhash(-1, kHashInsert, t.data(), 10, count), 6);  // also home slot 4
  EXPECT_EQ(nhash(11, kHashInsert, t.data(), 10, count), 8);  // 11*433 = 4763 -> 4
  EXPECT_EQ(nhash(21, kHashInsert, t.data(), 10, count), 10);
  EXPECT_EQ(nhash(31, kHashInsert, t.data(), 10, count), 2);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(nhash(11, kHashInsert, t.data(), 10, count), 8);  // present: same slot
  EXPECT_EQ(count, 5);
  EXPECT_EQ(nhash(11, kHashFind, t.data(), 10, count), 8);
  EXPECT_EQ(nhash(0, kHashInsert, t.data(), 10, count), 0);
  EXPECT_EQ(nhash(0, kHashFind, t.data(), 10, count), 0);
  EXPECT_EQ(count, 5);
  // The even slots are full: an absent key of that class is simply not found.
  EXPECT_EQ(nhash(41, kHashFind, t.data(), 10, count), 0);
  EXPECT_EQ(nhash(7, kHashFind, t.data(), 10, count), 0);
  // An empty table finds nothing.
  EXPECT_EQ(nhash(7, kHashFind, t.data(), 0, count), 0);
}

// The stop codes end the process. Earlier tests may have left thread pools running,
// so each death test runs in a freshly started copy of the test program.
TEST(NhashDeath, ProbeExhaustedOnInsert) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<int32_t> t(11, 0);
  int32_t count = 0;
  for (int32_t k : {1, 11, 21, 31, 41}) t[static_cast<size_t>(2 * (1 + (k / 10)))] = k;
  // Slots 2..10 even are full with other keys; keep the count low to avoid the 0.9 stop.
  EXPECT_EXIT(nhash(51, kHashInsert, t.data(), 10, count), testing::ExitedWithCode(41),
              "^tavrel: Function NHASH dropped out of the loop\n41\n$");
}

TEST(NhashDeath, TableTooFull) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<int32_t> t(11, 0);
  int32_t count = 9;  // the next insert makes 10 > 0.9 * 10
  EXPECT_EXIT(nhash(3, kHashInsert, t.data(), 10, count), testing::ExitedWithCode(261 & 0xff),
              "^tavrel: hash table size        10  is too small, increase it\n261\n$");
}
