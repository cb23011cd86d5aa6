// The fast search against the reference search, in memory: on random pedigrees with
// few distinct haplotype numbers (many ties, zeros among them), every animal's whole
// pipeline writes the same lines with the candidate lists and the vectorised counts,
// over a 32-bit and over a 16-bit table, as with the row-by-row plain scans.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "minisearch.h"
#include "search/fast/scanrows.h"
#include "search/report.h"
#include "search/state.h"

using namespace tavtest;
using namespace tav;

namespace {

// Lines of every animal, searched one by one in genotyped-index order.
std::string search_all(const Store& st, const ScanRows* rows) {
  const int32_t n = std::max(st.xseg - 1, 0);
  Work w;
  const ScanRows none;
  w.create(std::max({st.segs, n, 1}), rows != nullptr ? *rows : none);
  Anim a;
  std::string all;
  for (int32_t gi = 1; gi <= st.ngeno; ++gi) {
    Out out;
    Ctx c{st, w, a, out, n, st.npriors >= 1, rows};
    search_animal(c, gi);
    all += "#" + std::to_string(gi) + "\n" + out.best + "|" + out.extra + "|" + out.con;
  }
  return all;
}


// A population of `rows` animals born over 20 years, parents drawn among earlier
// rows, haplotype numbers 0..3 on every segment, a few clones and outside progeny;
// one in eight animals is the traced example animal. `rare`: three in four animals
// are males and one number in forty is a rare one, so that with enough males the
// rare numbers' carriers are kept in lists rather than sets, and parents are
// drawn among the last 150 rows.
std::unique_ptr<MiniSearch> make(std::mt19937& rng, int32_t rows, bool homozygous, bool rare = false,
                                 int32_t nsegs = 0) {
  auto pick = [&rng](int32_t m) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(m)); };
  // Long runs of mostly homozygous animals make dam counts near their threshold
  // depend on the last blocks of segments, where a bounded count must not stop.
  const int32_t segs = nsegs > 0 ? nsegs : homozygous ? 260 + pick(150) : 20 + pick(50);
  // A given length keeps most of its segments autosomal.
  auto p = std::make_unique<MiniSearch>(segs, nsegs > 0 ? segs - pick(20) : 1 + pick(segs + 1));
  const char sexes[] = {'M', 'M', 'F', 'F', 'F', 'm', ' '};
  for (int32_t r = 1; r <= rows; ++r) {
    // With `rare`, parents among the last 150 rows: relatives born only a year or
    // two before the animal.
    auto parent = [&] { return r == 1 || pick(5) == 0 ? 0 : rare ? std::max(1, r - 1 - pick(150)) : 1 + pick(r - 1); };
    const int32_t sire = parent();
    const int32_t dam = parent();
    const std::string date = std::to_string(1990 + (r * 20) / rows) + "0" + std::to_string(1 + pick(9)) + "1" +
                             std::to_string(pick(10));
    // Many animals carry the traced identifier: their traces show every candidate examined.
    const std::string id = pick(8) == 0 ? std::string(kExampleId, kIdLen) : "R" + std::to_string(r);
    p->add(rare ? (pick(4) > 0 ? 'M' : 'F') : sexes[pick(7)], sire, dam, pick(40) == 0 ? "00000000" : date, id);
    MiniAnimal& row = p->animal(r);
    row.outside = pick(10) == 0 ? 2 + pick(2) : 0;
    if (pick(5) == 0) continue;  // no haplotypes
    std::vector<int32_t> h1(static_cast<size_t>(segs)), h2(h1.size());
    auto number = [&] { return rare && pick(40) == 0 ? 4 + pick(400) : pick(4); };
    for (size_t s = 0; s < h1.size(); ++s) {
      h1[s] = number();
      h2[s] = homozygous && pick(3) > 0 ? h1[s] : number();
    }
    p->haps(r, h1, h2, static_cast<int8_t>(pick(4) > 0));
    p->animal(r).clone = pick(15) == 0 ? -1 : 0;
  }
  return p;
}

}  // namespace

TEST(ScanDiff, FastSearchWritesWhatTheReferenceWrites) {
  std::mt19937 rng(2024);
  int64_t reports = 0;
  for (int trial = 0; trial < 60; ++trial) {
    const std::unique_ptr<MiniSearch> p = make(rng, 60 + static_cast<int32_t>(rng() % 140), trial % 4 == 3);
    p->build(trial % 5 == 0);
    Store& st = p->st;
    st.newhap.assign(static_cast<size_t>(st.nrec) + 1, 1);
    if (trial % 5 == 0) {
      // Priors mode: every row is a candidate; most animals have new haplotypes.
      st.npriors = 1;
      for (int32_t r = 1; r <= st.nrec; ++r) st.newhap[static_cast<size_t>(r)] = rng() % 4 > 0;
    }

    st.refscan = true;
    const std::string want = search_all(st, nullptr);
    reports += static_cast<int64_t>(want.size());
    st.refscan = false;
    ScanRows rows;
    build_scan_rows(st, rows);
    // Every other trial walks the daughters of every parent through sketches.
    if (trial % 2 == 1) build_sketches(st, rows, dam_need_of, 1, kSketchBudget);
    const std::string what = "trial " + std::to_string(trial);
    // Male counts over the sets for every scan, whatever the number of males.
    rows.bit_min = 0;
    ASSERT_EQ(search_all(st, &rows), want) << what << " (32-bit)";
    ASSERT_TRUE(narrow_haps(st)) << what;
    build_scan_rows(st, rows);
    if (trial % 2 == 1) build_sketches(st, rows, dam_need_of, 1, kSketchBudget);
    rows.bit_min = trial % 2 == 0 ? 0 : 100;
    ASSERT_EQ(search_all(st, &rows), want) << what << " (16-bit)";
    ASSERT_EQ(search_all(st, nullptr), want) << what << " (16-bit, every row)";
  }
  EXPECT_GT(reports, 100000);  // the populations give plenty of lines to compare
}

// Over 512 listed males, the carriers of the rare numbers are kept in lists, which a
// count reads only up to the last male born by the animal's date limit; a later
// male that a scan still visits (the recorded relative it scores whatever the
// filter says) must be counted on his own.
TEST(ScanDiff, ManyMalesWithRareNumbersAsInTheReference) {
  std::mt19937 rng(77);
  for (int trial = 0; trial < 2; ++trial) {
    const std::unique_ptr<MiniSearch> p = make(rng, 1700, false, true);
    p->build(false);
    Store& st = p->st;
    st.newhap.assign(static_cast<size_t>(st.nrec) + 1, 1);
    st.refscan = true;
    const std::string want = search_all(st, nullptr);
    st.refscan = false;
    ScanRows rows;
    build_scan_rows(st, rows);
    ASSERT_GT(rows.males.size(), 512u);
    ASSERT_GT(rows.male_sets.lat.size(), 1u);  // numbers in lists
    ASSERT_EQ(search_all(st, &rows), want) << "trial " << trial << " (32-bit)";
    ASSERT_TRUE(narrow_haps(st));
    build_scan_rows(st, rows);
    ASSERT_EQ(search_all(st, &rows), want) << "trial " << trial << " (16-bit)";
    // Daughters walked through sketches, where rare numbers share their low bits.
    build_sketches(st, rows, dam_need_of, 1, kSketchBudget);
    ASSERT_FALSE(rows.sketch.parent.empty());
    ASSERT_EQ(search_all(st, &rows), want) << "trial " << trial << " (16-bit, sketches)";
  }
}

// Daughter sketches hold the first 1,024 segments; on longer genomes a daughter's
// bound takes the later segments as they could add at most. A sire with 70
// daughters (three sketch blocks, the last one part full), each with a progeny
// recorded without a dam: every progeny's walk through the sire's daughters must
// find its own dam, in whatever lane she lies, as the reference walk finds her.
// Numbers 0..40 share their low four bits often (1 and 17), so many daughters pass
// the sketch and are counted in full.
TEST(ScanDiff, DaughterSketchesFindTheDamsOfTheReference) {
  std::mt19937 rng(5);
  auto pick = [&rng](int32_t m) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(m)); };
  for (const int32_t segs : {300, 1100}) {
    MiniSearch p(segs, segs + 1);
    auto random_hap = [&] {
      std::vector<int32_t> h(static_cast<size_t>(segs));
      for (int32_t& v : h) v = pick(41);
      return h;
    };
    // A run made of a's numbers up to a random segment and b's after it.
    auto mosaic = [&](const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
      std::vector<int32_t> h = a;
      const int32_t cut = pick(segs);
      for (int32_t s = cut; s < segs; ++s) h[static_cast<size_t>(s)] = b[static_cast<size_t>(s)];
      return h;
    };
    const int32_t mgs = p.add('M', 0, 0, "19950101", "MGS");
    const std::vector<int32_t> m1 = random_hap(), m2 = random_hap();
    p.haps(mgs, m1, m2);
    const int32_t sire = p.add('M', 0, 0, "19960101", "SIRE");
    const std::vector<int32_t> s1 = random_hap(), s2 = random_hap();
    p.haps(sire, s1, s2);
    constexpr int32_t kDaughters = 70;
    std::vector<std::vector<int32_t>> d1, d2;
    for (int32_t i = 0; i < kDaughters; ++i) {
      const int32_t d = p.add('F', mgs, 0, "2005010" + std::to_string(1 + i % 9), "D" + std::to_string(i));
      d1.push_back(mosaic(m1, m2));
      d2.push_back(random_hap());
      p.haps(d, d1.back(), d2.back());
    }
    for (int32_t i = 0; i < kDaughters; ++i) {
      // Progeny of every other daughter, from the first and the last lanes too.
      if (i % 2 == 1 && i != kDaughters - 1) continue;
      const int32_t x = p.add('M', sire, 0, "20100101", "X" + std::to_string(i));
      p.haps(x, mosaic(s1, s2), mosaic(d1[static_cast<size_t>(i)], d2[static_cast<size_t>(i)]));
    }
    p.build(false);
    Store& st = p.st;
    st.newhap.assign(static_cast<size_t>(st.nrec) + 1, 1);
    st.refscan = true;
    const std::string want = search_all(st, nullptr);
    st.refscan = false;
    // The reference finds the dam of every progeny.
    size_t found = 0;
    for (size_t at = want.find(" DAM3 "); at != std::string::npos; at = want.find(" DAM3 ", at + 1)) ++found;
    ASSERT_GE(found, static_cast<size_t>(kDaughters / 2)) << segs << " segments";
    ScanRows rows;
    for (const bool narrow : {false, true}) {
      if (narrow) {
        ASSERT_TRUE(narrow_haps(st));
      }
      build_scan_rows(st, rows);
      build_sketches(st, rows, dam_need_of, 1, kSketchBudget);
      ASSERT_EQ(rows.sketch.segs, std::min(segs, kSketchSegs));
      ASSERT_EQ(search_all(st, &rows), want) << segs << " segments" << (narrow ? ", 16-bit" : ", 32-bit");
    }
  }
}
