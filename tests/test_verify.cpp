// Parent verification on an in-memory store: dam and sire thresholds, the
// working haplotypes the sire check leaves, and the maternal-grandsire warning.
#include <gtest/gtest.h>

#include <cmath>

#include "e2e.h"
#include "memstore.h"
#include "search/steps.h"

using namespace tavtest;

namespace {

std::string verdict(char sex, const std::string& id, const std::string& rel, const std::string& msg,
                    const std::string& pct, const std::string& exp) {
  return std::string(1, sex) + " " + id17(id) + " " + id17(rel) + msg + pct + exp + "\n";
}

}  // namespace

TEST(ParentCheck, DamThreshold) {
  // The animal carries 1 and 2 on every autosomal segment and 1/1 on its X-specific
  // ones; the dam carries 2 on `count` segments. pct = 100 * count / (nhomo + n).
  struct Case {
    int n, xsegs, count;
    bool accept;
    const char* shown;
  } cases[] = {
      {138, 12, 60, true, ""},        // 6000 / 150 = 40.0 exactly: accepted
      {138, 0, 55, false, "  39.9"},  // 5500 / 138 = 39.855: rejected
      {100, 0, 39, false, "  39.0"},
      {100, 0, 0, false, "   0.0"},
  };
  for (const auto& cs : cases) {
    MemStore m("F 1 0 0 19990101 DAM\nM 2 0 1 20050101 CALF\n");
    const int segs = cs.n + cs.xsegs;
    m.set_haps(segs, cs.n + 1,
               {{1, hap_of(segs, cs.count, 2, 3), hap_of(segs, 0, 0, 4)},
                {2, hap_of(segs, 0, 0, 1), hap_of(segs, cs.n, 2, 1)}});
    Runner run(m.st);
    tav::Ctx c = run.take_up(2);
    tav::check_dam(c);
    if (cs.accept) {
      EXPECT_EQ(run.a.damstatus, 1) << cs.count;
      EXPECT_EQ(run.a.dam, 1);
      EXPECT_EQ(run.out.extra, "");
      EXPECT_EQ(run.out.con, "");
    } else {
      EXPECT_EQ(run.a.damstatus, -1) << cs.count;
      EXPECT_EQ(run.a.dam, 0);
      EXPECT_EQ(std::string(run.a.damcode, 2), " G");  // unchanged by the rejection
      const double pct = std::stod(cs.shown);
      EXPECT_EQ(run.out.extra, report_line('M', "CALF", " G", " DAM1 ", "DEL ", "DAM", kUnk, kUnk,
                                           kUnk, 90.0, pct, 0.0, 0.0, 0.0) +
                                   "\n");
      EXPECT_EQ(run.out.con,
                verdict('M', "CALF", "DAM", " DAM1 match only ", cs.shown, "%,  90% expected") + "\n");
    }
  }
}

TEST(ParentCheck, DamWithoutHaplotypesIsNotExamined) {
  MemStore m("F 1 0 0 19990101 DAM\nM 2 0 1 20050101 CALF\n");
  m.set_haps(4, 5, {{2, {1, 1, 1, 1}, {2, 2, 2, 2}}});
  Runner run(m.st);
  tav::Ctx c = run.take_up(1);
  EXPECT_EQ(std::string(run.a.damcode, 2), " P");
  tav::check_dam(c);
  EXPECT_EQ(run.a.damstatus, 0);
  EXPECT_EQ(run.a.dam, 1);
  EXPECT_EQ(run.out.extra + run.out.con, "");
}

TEST(ParentCheck, SireThresholdAndWorkingHaplotypes) {
  // 150 autosomal segments, no homozygous one: base 150. The sire carries the
  // animal's first number (1) on `count` segments.
  struct Case {
    int count;
    bool accept;
  } cases[] = {{90, true}, {89, false}};  // 9000 / 150 = 60.0; 8900 / 150 = 59.33
  const int segs = 150;
  for (const auto& cs : cases) {
    MemStore m("M 1 0 0 19990101 SIRE\nF 2 1 0 20050101 CALF\n");
    m.set_haps(segs, segs + 1,
               {{1, hap_of(segs, cs.count, 1, 5), hap_of(segs, 0, 0, 6)},
                {2, hap_of(segs, 0, 0, 1), hap_of(segs, 0, 0, 2)}});
    Runner run(m.st);
    tav::Ctx c = run.take_up(2);
    tav::check_sire(c);
    EXPECT_EQ(run.out.extra, "");
    int cleared = 0;
    for (int s = 0; s < segs; ++s) {
      cleared += run.w.w1()[s] == 0;
      EXPECT_EQ(run.w.w2()[s], 2);
    }
    if (cs.accept) {
      EXPECT_EQ(run.a.sirestatus, 1);
      EXPECT_EQ(run.a.sire, 1);
      EXPECT_TRUE(run.a.kind_is("MGS "));
      EXPECT_EQ(cleared, cs.count);
      EXPECT_EQ(run.out.con, "");
    } else {
      EXPECT_EQ(run.a.sirestatus, -1);
      EXPECT_EQ(run.a.sire, 0);
      EXPECT_TRUE(run.a.kind_is("SIRE"));
      EXPECT_EQ(cleared, 0);  // whole again
      EXPECT_EQ(run.out.con,
                verdict('F', "CALF", "SIRE", " SIRE1 match only ", "  59.3", "%,  90% expected") + "\n");
    }
  }
}

TEST(ParentCheck, SearchKindOfMissingSires) {
  MemStore m("M 1 0 0 19990101 SIRE\nM 2 1 0 20050101 A\nM 3 0 0 20050101 B\n");
  m.set_haps(2, 3, {{2, {1, 1}, {2, 2}}, {3, {1, 1}, {2, 2}}});
  Runner run(m.st);
  tav::Ctx c = run.take_up(1);
  tav::check_sire(c);
  EXPECT_TRUE(run.a.kind_is("PGS "));  // recorded, no haplotypes
  EXPECT_EQ(run.a.sirestatus, 0);
  run.take_up(2);  // the same context, for the next animal
  tav::check_sire(c);
  EXPECT_TRUE(run.a.kind_is("SIRE"));
  EXPECT_EQ(run.a.sirestatus, 0);
  EXPECT_EQ(run.out.con, "");
}

TEST(ParentCheck, PercentageNotANumberAccepts) {
  // No autosomal segment and no homozygous one: 0 / 0 is below no threshold.
  MemStore m("F 1 0 0 1990 DAM\nM 2 0 0 1990 SIRE\nM 3 2 1 2000 CALF\n");
  m.set_haps(1, 1, {{1, {3}, {4}}, {2, {5}, {6}}, {3, {1}, {2}}});
  Runner run(m.st);
  tav::Ctx c = run.take_up(3);
  EXPECT_EQ(run.a.matchbase, 0.0f);
  tav::check_dam(c);
  tav::check_sire(c);
  tav::check_mgs(c);
  EXPECT_EQ(run.a.damstatus, 1);
  EXPECT_EQ(run.a.sirestatus, 1);
  EXPECT_TRUE(run.a.kind_is("MGS "));
  EXPECT_EQ(run.a.mgsmatch, 0);
  EXPECT_EQ(run.out.extra + run.out.con, "");
}

TEST(ParentCheck, MaternalGrandsireWarning) {
  // 100 autosomal segments. The accepted sire explains the first haplotype (1), so
  // only the second (2) is left to match; the MGS carries 2 on `share` segments and
  // 0 on `zeros` further ones (a cleared working number equals a 0).
  struct Case {
    int share, zeros;
    bool warn;
    const char* shown;
  } cases[] = {{24, 0, true, "  24.0"}, {25, 0, false, ""}, {24, 1, false, ""}, {0, 0, true, "   0.0"}};
  const int segs = 100;
  for (const auto& cs : cases) {
    MemStore m("M 1 0 0 1980 MGS\nF 2 1 0 1990 DAM\nM 3 0 0 1990 SIRE\nM 4 3 2 2000 CALF\n");
    std::vector<int> mgs1 = hap_of(segs, cs.share, 2, 7);
    for (int s = cs.share; s < cs.share + cs.zeros; ++s) mgs1[static_cast<size_t>(s)] = 0;
    m.set_haps(segs, segs + 1,
               {{1, mgs1, hap_of(segs, 0, 0, 8)},
                {2, hap_of(segs, 0, 0, 2), hap_of(segs, 0, 0, 3)},
                {3, hap_of(segs, 0, 0, 1), hap_of(segs, 0, 0, 5)},
                {4, hap_of(segs, 0, 0, 1), hap_of(segs, 0, 0, 2)}});
    Runner run(m.st);
    tav::Ctx c = run.take_up(4);
    tav::check_dam(c);
    tav::check_sire(c);
    tav::check_mgs(c);
    EXPECT_EQ(run.a.mgs, 1);
    EXPECT_EQ(run.a.pgs, 0);
    EXPECT_EQ(run.a.mgd, 0);
    EXPECT_TRUE(run.a.code_is(" P  "));
    EXPECT_EQ(run.a.mgsmatch, cs.share + cs.zeros);
    EXPECT_EQ(run.a.traceflag, cs.warn ? 1 : 0);
    for (int s = 0; s < segs; ++s) {
      EXPECT_EQ(run.w.hapside[static_cast<size_t>(s)], s < cs.share ? 2 : (s < cs.share + cs.zeros ? 1 : 0));
    }
    EXPECT_EQ(run.out.extra, "");
    EXPECT_EQ(run.out.con,
              cs.warn ? verdict('M', "CALF", "MGS", " MGS  match only ", cs.shown, "%,  45% expected") : "")
        << cs.share;
  }
}

TEST(ParentCheck, MaternalGrandsireMatchCode) {
  // A rejected dam takes her sire with her; a sire without haplotypes searches for
  // the PGS; an MGS without haplotypes is not scored.
  MemStore m(
      "M 1 0 0 1980 GS\nF 2 1 0 1990 DAM\nM 3 1 0 1990 SIRE\nM 4 3 2 2000 A\nM 5 0 2 2000 B\n"
      "M 6 0 0 1990 SIRE2\nM 7 6 2 2000 C\n");
  m.set_haps(4, 5,
             {{2, {5, 5, 5, 5}, {6, 6, 6, 6}},
              {4, {1, 1, 1, 1}, {2, 2, 2, 2}},
              {5, {1, 1, 1, 1}, {5, 5, 5, 5}},
              {7, {1, 1, 1, 1}, {5, 5, 5, 5}}});
  Runner run(m.st);
  struct Case {
    int32_t gi;
    const char* kind;
    const char* code;
    int32_t mgs, pgs;
  } cases[] = {
      {2, "PGS ", " P  ", 0, 1},  // dam rejected: no MGS; the PGS is recorded
      {3, "SIRE", " 0  ", 1, 0},  // no sire recorded
      {4, "PGS ", " 0  ", 1, 0},  // sire recorded without haplotypes, no PGS
  };
  for (const auto& cs : cases) {
    tav::Ctx c = run.take_up(cs.gi);
    tav::check_dam(c);
    tav::check_sire(c);
    tav::check_mgs(c);
    EXPECT_TRUE(run.a.kind_is(cs.kind)) << cs.gi;
    EXPECT_TRUE(run.a.code_is(cs.code)) << cs.gi;
    EXPECT_EQ(run.a.mgs, cs.mgs) << cs.gi;
    EXPECT_EQ(run.a.pgs, cs.pgs) << cs.gi;
    EXPECT_EQ(run.a.mgsmatch, 0);
    EXPECT_EQ(run.a.traceflag, 0);
  }
}
