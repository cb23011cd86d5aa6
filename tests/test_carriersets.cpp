// Shared counts of many males and dam counts of many females at once, over their
// sets and lists, against the segment-by-segment comparison: numbers many males carry (sets) and numbers only
// one carries (lists), zeros, a working number no male carries, both working
// numbers equal, and every first part of the list; with the sets' usual budget and
// with one so small that only the numbers carried most get sets. A count by blocks
// with a floor gives each block either its exact counts or -1 where no count of
// the block could reach the floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "minisearch.h"
#include "search/fast/kernels.h"
#include "search/fast/carriersets.h"
#include "search/fast/scanrows.h"

using namespace tav;
using namespace tavtest;

namespace {

// sum: the dam counts of the female sets, else the shared counts of the male sets.
void check_counts(bool sum) {
  std::mt19937 rng(5);
  // Common numbers 0..5 on most segments, rare ones (mostly carried once) on the rest.
  auto draw = [&rng]() { return rng() % 3 != 0 ? static_cast<int32_t>(rng() % 6) : 6 + static_cast<int32_t>(rng() % 3000); };
  for (const int32_t males : {1, 63, 64, 65, 700}) {
    const int32_t segs = 70;
    MiniSearch m(segs, segs + 1);
    for (int32_t r = 1; r <= males; ++r) {
      m.add('M', 0, 0, "20000101", "M" + std::to_string(r));
      std::vector<int32_t> h1(segs), h2(segs);
      for (int32_t s = 0; s < segs; ++s) {
        h1[static_cast<size_t>(s)] = draw();
        h2[static_cast<size_t>(s)] = rng() % 4 == 0 ? h1[static_cast<size_t>(s)] : draw();
      }
      m.haps(r, h1, h2);
    }
    m.build();
    std::vector<ScanRow> list;
    for (int32_t r = 1; r <= males; ++r) list.push_back(scan_row(m.st, r));
    for (const uint64_t budget : {kSetBudget, uint64_t{2048}}) {
    CarrierSets mb;
    if (sum) {
      build_female_sets(m.st, list.data(), males, mb, budget);
    } else {
      build_male_sets(m.st, list.data(), males, mb, budget);
    }
    ASSERT_TRUE(mb.built());
    if (males == 700) {
      ASSERT_GT(mb.lat.size(), 100u);  // numbers in lists
      ASSERT_GE(mb.bits.size(), budget < kSetBudget ? 32u : 1000u);  // and in sets
      ASSERT_LE((mb.bits.size() - static_cast<size_t>(mb.words)) * 8, budget);  // the set of zeros beside
    }
    SetWork bw;
    bw.create(mb);
    for (int rep = 0; rep < 40; ++rep) {
      std::vector<int32_t> w1(segs), w2(segs);
      for (int32_t s = 0; s < segs; ++s) {
        const uint32_t kind = rng() % 8;
        // Another male's number (a rare one included), an equal pair, a zero, or
        // a number no male carries.
        const int32_t other = m.st.hapline(1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(males)), 1 + static_cast<int>(rng() % 2))[s];
        w1[static_cast<size_t>(s)] = kind < 4 ? other : kind == 4 ? 0 : kind == 5 ? -7 : draw();
        w2[static_cast<size_t>(s)] = rng() % 4 == 0 ? w1[static_cast<size_t>(s)] : draw();
      }
      const int32_t p = rep == 0 ? males : static_cast<int32_t>(rng() % static_cast<uint32_t>(males + 1));
      if (sum) {
        count_females(mb, bw, w1.data(), w2.data(), p);
      } else {
        count_males(mb, bw, w1.data(), w2.data(), p);
      }
      for (int32_t k = 0; k < p; ++k) {
        const int32_t g = list[static_cast<size_t>(k)].gi;
        const int32_t* c1 = m.st.hapline(g, 1);
        const int32_t* c2 = m.st.hapline(g, 2);
        const int32_t want = sum ? equal_plain(w1.data(), w2.data(), c1, c2, segs)
                                 : shared_plain(w1.data(), w2.data(), c1, c2, segs);
        ASSERT_EQ(bw.count[static_cast<size_t>(k)], want) << "males " << males << " rep " << rep << " male " << k;
      }
      // By blocks, with a floor near the counts: a block left uncounted holds no
      // count at the floor (a dam count may pass the sets' bound by twice the
      // candidate's homozygous segments, which the search's floors allow for).
      const std::vector<int32_t> exact(bw.count.begin(), bw.count.begin() + p);
      const int32_t floor = p > 0 ? *std::max_element(exact.begin(), exact.end()) - static_cast<int32_t>(rng() % 8) : 0;
      const int32_t blocks = sum ? start_females(mb, bw, w1.data(), w2.data(), p)
                                 : start_males(mb, bw, w1.data(), w2.data(), p);
      for (int32_t b = blocks - 1; b >= 0; --b) count_block(mb, bw, b, floor);
      for (int32_t k = 0; k < p; ++k) {
        const int32_t got = bw.count[static_cast<size_t>(k)];
        const int32_t g = list[static_cast<size_t>(k)].gi;
        const int32_t slack = sum ? 2 * same_in_runs(m.st.hapline(g, 1), m.st.hapline(g, 2), segs) : 0;
        if (got < 0) {
          ASSERT_LT(exact[static_cast<size_t>(k)] - slack, floor) << "males " << males << " rep " << rep << " male " << k;
        } else {
          ASSERT_EQ(got, exact[static_cast<size_t>(k)]) << "males " << males << " rep " << rep << " male " << k;
        }
      }
    }
    }
  }
}

}  // namespace

TEST(CarrierSets, SharedCountsEqualTheSegmentBySegmentComparison) { check_counts(false); }

TEST(CarrierSets, DamCountsEqualTheSegmentBySegmentComparison) { check_counts(true); }
