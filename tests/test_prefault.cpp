// Mapping a table's pages on a helper thread while the table is being filled leaves
// every value the filling wrote, and the helper stops where the filling has come.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "store/bigalloc.h"
#include "store/prefault.h"

using namespace tav;

TEST(Prefault, FillingBesideTheHelperKeepsEveryValue) {
  for (size_t mib : {1, 9, 33}) {
    Table<int16_t> t;
    fresh_zeros(t, (mib << 20) / sizeof(int16_t) + 7);
    {
      Prefault pages;
      pages.start(t.data(), t.size() * sizeof(int16_t));
      for (size_t i = 0; i < t.size(); i += 97) {
        pages.reached(t.data() + i);
        for (size_t k = i; k < std::min(t.size(), i + 97); ++k) t[k] = static_cast<int16_t>(k * 31 % 32749);
      }
    }
    size_t wrong = 0;
    for (size_t k = 0; k < t.size(); ++k) wrong += t[k] != static_cast<int16_t>(k * 31 % 32749);
    EXPECT_EQ(wrong, 0u) << mib << " MiB";
  }
}
