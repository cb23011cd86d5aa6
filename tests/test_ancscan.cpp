// The sire and grandsire scan on small in-memory pedigrees: birth-date limit,
// candidate filter and its exceptions, ranking ties and the side record kept.
#include <gtest/gtest.h>

#include <string>

#include "e2e.h"
#include "minisearch.h"
#include "search/fast/birthvec.h"
#include "search/report.h"
#include "search/state.h"

using namespace tav;
using namespace tavtest;

namespace {

constexpr int32_t kSegs = 21, kXseg = 21, kN = 20;  // 20 autosomal segments, one X
const std::vector<int32_t> kH1 = plain(10, kSegs);  // the animal's paternal haplotype
const std::vector<int32_t> kH2 = plain(20, kSegs);  // its maternal haplotype

// A male candidate sharing the animal's maternal (or paternal) haplotype on
// segments from..to, born early enough and with progeny.
MiniAnimal cand(const std::string& id, int32_t base, int32_t from, int32_t to, bool paternal = false) {
  MiniAnimal c;
  c.id = id;
  c.date = "19950101";
  c.outside = 2;
  c.h1 = mix(base, paternal ? kH1 : kH2, from, to);
  c.h2 = plain(base + 1, kSegs);
  return c;
}

// Rows 1..6: MGGS, MGGD, MGS, MGD, dam (no haplotypes), sire (accepted: carries
// the animal's paternal haplotype everywhere). The animal is added last.
struct Family {
  MiniSearch m{kSegs, kXseg};
  int32_t mggs, mggd, mgs, mgd, dam, sire;
  Family() {
    mggs = m.add({'M', 0, 0, "19850101", "MGGS", {}, {}, 1, 0});
    mggd = m.add({'F', 0, 0, "19850101", "MGGD", {}, {}, 1, 0});
    mgs = m.add({'M', 0, 0, "19900101", "MGS", {}, {}, 1, 0});
    mgd = m.add({'F', mggs, mggd, "19900101", "MGD", {}, {}, 1, 0});
    dam = m.add({'F', mgs, mgd, "19980101", "DAM", {}, {}, 1, 0});
    sire = m.add({'M', 0, 0, "19980101", "SIRE", kH1, plain(60, kSegs), 1, 0});
  }
  int32_t animal(int32_t sire_row, int32_t dam_row, const std::string& date = "20050601",
                 const std::string& id = "ANIMAL") {
    return m.add({'F', sire_row, dam_row, date, id, kH1, kH2, 1, 0});
  }
};

bool ranked(const Anim& a, int32_t r) {
  return r == a.verdict.best.row[0] || r == a.verdict.best.row[1] || r == a.verdict.best.row[2];
}

}  // namespace

TEST(AncScan, BirthDateLimit) {
  struct Case {
    const char* date;
    bool sire_kind;
    int32_t biryr, yearchk;
    const char* vec;
  } cases[] = {
      {"20100315", true, 2010, 2009, "20090315"},  {"20100315", false, 2010, 2007, "20070315"},
      {"00000000", true, 0, -1, "  -10000"},       {"00000000", false, 0, -3, "  -30000"},
      {"  950704", false, 95, 92, "  920704"},     {"00020101", false, 2, -1, "  -10101"},
  };
  for (const auto& cs : cases) {
    Family f;
    const int32_t row = f.animal(cs.sire_kind ? 0 : f.sire, f.dam, cs.date);
    f.m.build();
    Ctx& c = f.m.start(row);
    ASSERT_EQ(c.a.verdict.kind, cs.sire_kind ? tav::Kind::kSire : tav::Kind::kMgs);
    EXPECT_TRUE(ancscan(c));
    EXPECT_EQ(c.a.limit.biryr, cs.biryr) << cs.date;
    EXPECT_EQ(c.a.limit.yearchk, cs.yearchk) << cs.date;
    EXPECT_EQ(std::string(c.a.limit.birthvec, 8), cs.vec) << cs.date;
  }
  char vec[8];
  year_date("20100315", 99999, vec);
  EXPECT_EQ(std::string(vec, 8), "****0315");
  year_date("20100315", -999, vec);
  EXPECT_EQ(std::string(vec, 8), "-9990315");
}

TEST(AncScan, RelativesAsCompared) {
  Family f;
  const int32_t row = f.animal(f.sire, f.dam);
  const int32_t orphan = f.animal(f.sire, 0, "20050601", "ORPHAN");
  f.m.build();
  Ctx& c = f.m.start(row);
  ancscan(c);
  EXPECT_EQ(c.a.primed.dam, f.dam);
  EXPECT_EQ(c.a.primed.mgs, f.mgs);
  EXPECT_EQ(c.a.primed.mgd, f.mgd);
  EXPECT_EQ(c.a.primed.mggs, f.mggs);
  EXPECT_EQ(c.a.primed.mggd, f.mggd);
  Ctx& o = f.m.start(orphan);
  ancscan(o);
  EXPECT_EQ(o.a.primed.dam, -1);
  EXPECT_EQ(o.a.primed.mgs, -1);
  EXPECT_EQ(o.a.primed.mgd, -1);
  EXPECT_EQ(o.a.primed.mggs, -1);
  EXPECT_EQ(o.a.primed.mggd, -1);
}

// One candidate (sharing 10 maternal segments) changed in one way; is it scored?
TEST(AncScan, CandidateFilter) {
  struct Case {
    const char* what;
    void (*change)(MiniAnimal&, const Family&);
    bool scored;
  } cases[] = {
      {"passes", [](MiniAnimal&, const Family&) {}, true},
      {"no haplotypes", [](MiniAnimal& x, const Family&) { x.h1.clear(); x.h2.clear(); }, false},
      {"female", [](MiniAnimal& x, const Family&) { x.sex = 'F'; }, false},
      {"lower-case m", [](MiniAnimal& x, const Family&) { x.sex = 'm'; }, false},
      {"blank sex", [](MiniAnimal& x, const Family&) { x.sex = ' '; }, false},
      // The animal is born 20050601: the MGS limit is 20020601.
      {"born on the limit", [](MiniAnimal& x, const Family&) { x.date = "20020601"; }, true},
      {"born a day later", [](MiniAnimal& x, const Family&) { x.date = "20020602"; }, false},
      {"no birth date", [](MiniAnimal& x, const Family&) { x.date = "00000000"; }, true},
      {"no progeny", [](MiniAnimal& x, const Family&) { x.outside = 0; }, false},
      {"progeny in the population only", [](MiniAnimal& x, const Family&) { x.outside = 2; }, true},
      {"son of the MGS", [](MiniAnimal& x, const Family& f) { x.sire = f.mgs; }, false},
      {"son of the MGD", [](MiniAnimal& x, const Family& f) { x.dam = f.mgd; }, false},
      {"son of the dam", [](MiniAnimal& x, const Family& f) { x.dam = f.dam; }, false},
      {"son of the MGGS", [](MiniAnimal& x, const Family& f) { x.sire = f.mggs; }, false},
      {"son of the MGGD", [](MiniAnimal& x, const Family& f) { x.dam = f.mggd; }, false},
      {"son of the sire", [](MiniAnimal& x, const Family& f) { x.sire = f.sire; }, true},
  };
  for (const auto& cs : cases) {
    Family f;
    MiniAnimal x = cand("CAND", 70, 1, 10);
    cs.change(x, f);
    const int32_t k = f.m.add(x);
    const int32_t row = f.animal(f.sire, f.dam);
    f.m.build();
    Ctx& c = f.m.start(row);
    ASSERT_EQ(c.a.verdict.kind, tav::Kind::kMgs) << cs.what;
    ASSERT_TRUE(ancscan(c)) << cs.what;
    EXPECT_EQ(ranked(c.a, k), cs.scored) << cs.what;
    if (cs.scored) {
      EXPECT_EQ(c.a.verdict.best.row[0], k) << cs.what;
      EXPECT_EQ(c.a.verdict.best.cnt[0], 10) << cs.what;
    }
  }
}

TEST(AncScan, MggsItselfIsNoCandidate) {
  Family f;
  f.m.animal(f.mggs) = cand("MGGS", 70, 1, 10);
  const int32_t row = f.animal(f.sire, f.dam);
  f.m.build();
  Ctx& c = f.m.start(row);
  ASSERT_TRUE(ancscan(c));
  EXPECT_FALSE(ranked(c.a, f.mggs));
}

TEST(AncScan, UnknownRelativesExcludeNobody) {
  // Without a dam the compared relatives are -1: a candidate with unknown parents
  // is still a candidate.
  Family f;
  const int32_t k = f.m.add(cand("CAND", 70, 1, 10));
  const int32_t row = f.animal(f.sire, 0);
  f.m.build();
  Ctx& c = f.m.start(row);
  ASSERT_TRUE(ancscan(c));
  EXPECT_EQ(c.a.verdict.best.row[0], k);
}

TEST(AncScan, RecordedMgsIsScoredWhateverTheFilter) {
  // The recorded MGS is born too late and has no progeny of his own listed: as the
  // relative an MGS search is about he is scored; in a sire search he is not.
  for (bool mgs_kind : {true, false}) {
    Family f;
    MiniAnimal& mgs = f.m.animal(f.mgs);
    mgs = cand("MGS", 40, 1, 6);
    mgs.date = "20040101";
    mgs.sex = 'F';
    const int32_t row = f.animal(mgs_kind ? f.sire : 0, f.dam);
    f.m.build();
    Ctx& c = f.m.start(row);
    EXPECT_EQ(c.a.verdict.mgsmatch, 6);
    ASSERT_TRUE(ancscan(c));
    EXPECT_EQ(ranked(c.a, f.mgs), mgs_kind);
  }
}

TEST(AncScan, PgsSearchExclusionsAndException) {
  // The sire is recorded without haplotypes; his sire (the PGS) is born too late
  // but scored all the same; a paternal half-brother and a son of the PGS are not.
  MiniSearch m(kSegs, kXseg);
  const int32_t pgs = m.add(cand("PGS", 40, 1, 8, true));
  m.animal(pgs).date = "20040101";
  const int32_t sire = m.add({'M', pgs, 0, "19980101", "SIRE", {}, {}, 1, 0});
  MiniAnimal half = cand("HALF", 50, 1, 12, true);
  half.sire = sire;
  const int32_t halfrow = m.add(half);
  MiniAnimal uncle = cand("UNCLE", 52, 1, 11, true);
  uncle.sire = pgs;
  const int32_t unclerow = m.add(uncle);
  const int32_t other = m.add(cand("OTHER", 54, 1, 5, true));
  const int32_t row = m.add({'M', sire, 0, "20050601", "ANIMAL", kH1, kH2, 1, 0});
  m.build();
  Ctx& c = m.start(row);
  ASSERT_EQ(c.a.verdict.kind, tav::Kind::kPgs);
  ASSERT_TRUE(ancscan(c));
  EXPECT_EQ(c.a.verdict.best.row[0], pgs);
  EXPECT_EQ(c.a.verdict.best.row[1], other);
  EXPECT_EQ(c.a.verdict.best.row[2], 0);
  EXPECT_EQ(c.a.verdict.ancmatch, 8);
  EXPECT_FALSE(ranked(c.a, halfrow));
  EXPECT_FALSE(ranked(c.a, unclerow));
}

TEST(AncScan, RecordedSireCountInSireSearch) {
  // A rejected sire (7 of 20 = 35 % < 60) is still a candidate; his count is the
  // recorded ancestor's.
  MiniSearch m(kSegs, kXseg);
  const int32_t sire = m.add(cand("SIRE", 40, 1, 7, true));
  const int32_t x = m.add(cand("X", 50, 1, 16, true));
  const int32_t row = m.add({'M', sire, 0, "20050601", "ANIMAL", kH1, kH2, 1, 0});
  m.build();
  Ctx& c = m.start(row);
  ASSERT_EQ(c.a.verdict.sirestatus, -1);
  ASSERT_TRUE(ancscan(c));
  EXPECT_EQ(c.a.verdict.best.row[0], x);
  EXPECT_EQ(c.a.verdict.best.row[1], sire);
  EXPECT_EQ(c.a.verdict.ancmatch, 7);
}

TEST(AncScan, RankingTies) {
  struct Case {
    std::vector<int32_t> counts;  // maternal segments shared, in row order
    std::vector<int32_t> best;    // candidate numbers (1-based) of the three slots; 0 empty
  } cases[] = {
      {{10, 10, 10, 10}, {1, 2, 4}},      // equal counts: the later takes third place
      {{0, 0, 0}, {0, 0, 3}},             // nobody shares: slot 3 is the last scored
      {{5, 12, 8, 12, 3}, {2, 4, 3}},     // equal best counts keep scan order
      {{3, 9}, {2, 1, 0}},
  };
  for (const auto& cs : cases) {
    Family f;
    std::vector<int32_t> rows;
    for (size_t i = 0; i < cs.counts.size(); ++i) {
      rows.push_back(f.m.add(cand("C" + std::to_string(i + 1), 70 + 2 * static_cast<int32_t>(i), 1,
                                  cs.counts[i])));
    }
    const int32_t row = f.animal(f.sire, 0);
    f.m.build();
    Ctx& c = f.m.start(row);
    ASSERT_TRUE(ancscan(c));
    for (int i = 0; i < 3; ++i) {
      const int32_t want = cs.best[static_cast<size_t>(i)];
      EXPECT_EQ(c.a.verdict.best.row[i], want == 0 ? 0 : rows[static_cast<size_t>(want - 1)]) << i;
      EXPECT_EQ(c.a.verdict.best.cnt[i], want == 0 ? 0 : cs.counts[static_cast<size_t>(want - 1)]) << i;
    }
  }
}

TEST(AncScan, AcceptedWithoutScanAtExactlyThirtyFivePercent) {
  for (int32_t shared : {7, 6}) {
    Family f;
    f.m.animal(f.mgs) = cand("MGS", 40, 1, shared);
    f.m.add(cand("CAND", 70, 1, 15));
    const int32_t row = f.animal(f.sire, f.dam);
    f.m.build();
    Ctx& c = f.m.start(row);
    const bool scanned = ancscan(c);
    EXPECT_EQ(scanned, shared < 7) << shared;
    if (!scanned) {
      EXPECT_EQ(c.a.verdict.code, tav::Code::kOk);
      EXPECT_EQ(c.a.verdict.best.row[0], 0);
      EXPECT_EQ(c.a.verdict.best.cnt[0], 0);
      EXPECT_EQ(c.a.primed.mgs, f.mgs);  // the relatives are formed all the same
    }
  }
}

TEST(AncScan, SideRecordOfTheConvincingBest) {
  Family f;
  const int32_t mgs = f.mgs;
  f.m.animal(mgs) = cand("MGS", 40, 15, 20);  // 6 segments: scanned
  f.m.add(cand("A", 70, 1, 10));              // best first: 10 >= 7 and > 1.15 * 6
  f.m.add(cand("B", 72, 5, 16));              // then best: 12
  const int32_t row = f.animal(f.sire, f.dam);
  f.m.build();
  Ctx& c = f.m.start(row);
  ASSERT_EQ(c.a.verdict.mgsmatch, 6);
  ASSERT_TRUE(ancscan(c));
  for (int32_t s = 1; s <= kN; ++s) {
    EXPECT_EQ(c.w.hapside[static_cast<size_t>(s - 1)], s >= 5 && s <= 16 ? 2 : 0) << s;
  }
}

TEST(AncScan, SideRecordKeptWhenNoBestConvinces) {
  // The recorded MGS shares 6; the best shares 6 too, not above 1.15 * 6: the side
  // record of the MGS stays.
  Family f;
  f.m.animal(f.mgs) = cand("MGS", 40, 15, 20);
  f.m.add(cand("A", 70, 1, 6));
  const int32_t row = f.animal(f.sire, f.dam);
  f.m.build();
  Ctx& c = f.m.start(row);
  ASSERT_TRUE(ancscan(c));
  for (int32_t s = 1; s <= kN; ++s) {
    EXPECT_EQ(c.w.hapside[static_cast<size_t>(s - 1)], s >= 15 ? 2 : 0) << s;
  }
}

TEST(AncScan, CandidateSidePrefersTheSecondHaplotype) {
  // Sire search, both working haplotypes whole: a candidate carrying the paternal
  // haplotype everywhere and the maternal one on segment 3 records side 2 there.
  MiniSearch m(kSegs, kXseg);
  MiniAnimal x = cand("X", 50, 1, 20, true);
  x.h2[2] = kH2[2];
  m.add(x);
  const int32_t row = m.add({'M', 0, 0, "20050601", "ANIMAL", kH1, kH2, 1, 0});
  m.build();
  Ctx& c = m.start(row);
  ASSERT_TRUE(ancscan(c));
  EXPECT_EQ(c.a.verdict.best.cnt[0], 20);
  for (int32_t s = 1; s <= kN; ++s) EXPECT_EQ(c.w.hapside[static_cast<size_t>(s - 1)], s == 3 ? 2 : 1);
}

TEST(AncScan, PriorsModeSkipsTheAnimalItself) {
  Family f;
  const int32_t row = f.animal(0, 0);
  f.m.animal(row).sex = 'M';
  f.m.animal(row).outside = 2;
  const int32_t later = f.m.add(cand("LATER", 70, 1, 3));
  f.m.build(true);
  Ctx& c = f.m.start(row);
  ASSERT_EQ(c.a.self.maxsearch, later);
  ASSERT_TRUE(ancscan(c));
  EXPECT_FALSE(ranked(c.a, row));
  EXPECT_TRUE(ranked(c.a, later));
}

TEST(AncScan, NoAutosomalSegment) {
  for (bool mgs_kind : {true, false}) {
    MiniSearch m(1, 1);
    const int32_t sire = m.add({'M', 0, 0, "19980101", "SIRE", {5}, {6}, 1, 0});
    const int32_t x = m.add({'M', 0, 0, "19950101", "X", {7}, {8}, 1, 2});
    const int32_t row = m.add({'M', mgs_kind ? sire : 0, 0, "20050601", "ANIMAL", {1}, {2}, 1, 0});
    m.build();
    Ctx& c = m.start(row);
    c.a.verdict.kind = mgs_kind ? tav::Kind::kMgs : tav::Kind::kSire;
    EXPECT_EQ(ancscan(c), !mgs_kind);
    if (!mgs_kind) {
      EXPECT_EQ(c.a.verdict.best.row[2], x);
      EXPECT_EQ(c.a.verdict.best.cnt[2], 0);
    }
  }
}

TEST(AncScan, ExampleTraces) {
  Family f;
  const int32_t k = f.m.add(cand("BEST", 70, 1, 10));
  const int32_t row = f.animal(f.sire, f.dam, "20050601", kExampleId);
  f.m.build();
  Ctx& c = f.m.start(row);
  ASSERT_TRUE(ancscan(c));
  ASSERT_EQ(c.a.verdict.best.row[0], k);
  EXPECT_EQ(c.out.con,
            " Example AYUSA000071350542   searching for MGS birthvec yearchk = "
            "2005060120020601biryr =      2002\n"
            " Example AYUSA000071350542 " + id17("BEST") + " MGS        50.0000        0.0000\n");
  // Accepted without a scan: the first line only.
  Family g;
  g.m.animal(g.mgs) = cand("MGS", 40, 1, 10);
  const int32_t row2 = g.animal(g.sire, g.dam, "20050601", kExampleId);
  g.m.build();
  Ctx& c2 = g.m.start(row2);
  ASSERT_FALSE(ancscan(c2));
  EXPECT_EQ(c2.out.con,
            " Example AYUSA000071350542   searching for MGS birthvec yearchk = "
            "2005060120020601biryr =      2002\n");
}
