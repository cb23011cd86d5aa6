// Parent verification on an in-memory store: dam and sire thresholds, the
// working haplotypes the sire check leaves, and the maternal-grandsire warning.
#include <gtest/gtest.h>

#include <cmath>

#include "e2e.h"
#include "minisearch.h"
#include "search/report.h"
#include "search/state.h"

using namespace tavtest;

namespace {

// Builds the expected console verdict: sex, both ids through id17, the message, the shown
// percentage and the expected-percentage text, ending in a newline; callers append a second "\n",
// so each console entry is followed by an empty line.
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
    // The X-specific segments are homozygous 1/1 in the animal, so they enter the base: in the
    // first case 60 of 138 + 12 = 150 is exactly 40.0 and passes, showing the threshold is
    // inclusive, while 55 of 138 is 39.855, shown rounded as 39.9, and fails.
    const int segs = cs.n + cs.xsegs;
    MiniSearch m(segs, cs.n + 1);
    const int32_t dam = m.add('F', 0, 0, "19990101", "DAM");
    const int32_t calf = m.add('M', 0, dam, "20050101", "CALF");
    m.haps(dam, hap_of(segs, cs.count, 2, 3), hap_of(segs, 0, 0, 4));
    m.haps(calf, hap_of(segs, 0, 0, 1), hap_of(segs, cs.n, 2, 1));
    m.build();
    tav::Ctx& c = m.take_up(calf);
    tav::check_dam(c);
    // An accepted dam keeps the recorded dam and writes nothing; a rejected one sets status -1,
    // clears rec.dam and writes one line to the extra report and one entry to the console.
    if (cs.accept) {
      EXPECT_EQ(m.a.verdict.damstatus, 1) << cs.count;
      EXPECT_EQ(m.a.rec.dam, 1);
      EXPECT_EQ(m.out.extra, "");
      EXPECT_EQ(m.out.con, "");
    } else {
      EXPECT_EQ(m.a.verdict.damstatus, -1) << cs.count;
      EXPECT_EQ(m.a.rec.dam, 0);
      EXPECT_EQ(m.a.verdict.damcode, tav::DamCode::kG);  // unchanged by the rejection
      // The percentage is read back from its shown text, so the report line is built from the same
      // rounded value the console shows.
      const double pct = std::stod(cs.shown);
      EXPECT_EQ(m.out.extra, report_line('M', "CALF", " G", " DAM1 ", "DEL ", "DAM", kUnk, kUnk, kUnk, 90.0,
                                         pct, 0.0, 0.0, 0.0) +
                                 "\n");
      EXPECT_EQ(m.out.con,
                verdict('M', "CALF", "DAM", " DAM1 match only ", cs.shown, "%,  90% expected") + "\n");
    }
  }
}

// A dam without haplotypes is never scored: the status stays 0, the recorded dam is kept and no
// output is written, and take_up has already set the dam code to kP.
TEST(ParentCheck, DamWithoutHaplotypesIsNotExamined) {
  MiniSearch m(4, 5);
  const int32_t dam = m.add('F', 0, 0, "19990101", "DAM");
  const int32_t calf = m.add('M', 0, dam, "20050101", "CALF");
  m.haps(calf, {1, 1, 1, 1}, {2, 2, 2, 2});
  m.build();
  tav::Ctx& c = m.take_up(calf);
  EXPECT_EQ(m.a.verdict.damcode, tav::DamCode::kP);
  tav::check_dam(c);
  EXPECT_EQ(m.a.verdict.damstatus, 0);
  EXPECT_EQ(m.a.rec.dam, 1);
  EXPECT_EQ(m.out.extra + m.out.con, "");
}

// The sire limit is 60 and inclusive: 90 of 150 is 60.0 and passes, 89 of 150 is 59.33, shown as
// 59.3, and fails.
TEST(ParentCheck, SireThresholdAndWorkingHaplotypes) {
  // 150 autosomal segments, no homozygous one: base 150. The sire carries the
  // animal's first number (1) on `count` segments.
  struct Case {
    int count;
    bool accept;
  } cases[] = {{90, true}, {89, false}};  // 9000 / 150 = 60.0; 8900 / 150 = 59.33
  const int segs = 150;
  for (const auto& cs : cases) {
    MiniSearch m(segs, segs + 1);
    const int32_t sire = m.add('M', 0, 0, "19990101", "SIRE");
    const int32_t calf = m.add('F', sire, 0, "20050101", "CALF");
    m.haps(sire, hap_of(segs, cs.count, 1, 5), hap_of(segs, 0, 0, 6));
    m.haps(calf, hap_of(segs, 0, 0, 1), hap_of(segs, 0, 0, 2));
    m.build();
    tav::Ctx& c = m.take_up(calf);
    tav::check_sire(c);
    EXPECT_EQ(m.out.extra, "");
    // After the check the second working haplotype reads 2 on every segment. Counting zeros in the
    // first shows which segments the sire explained: exactly `count` on acceptance, none on
    // rejection.
    int cleared = 0;
    for (int s = 0; s < segs; ++s) {
      cleared += m.w.w1()[s] == 0;
      EXPECT_EQ(m.w.w2()[s], 2);
    }
    // An accepted sire moves the search on to the maternal grandsire; a rejected one leaves the
    // search for a sire.
    if (cs.accept) {
      EXPECT_EQ(m.a.verdict.sirestatus, 1);
      EXPECT_EQ(m.a.rec.sire, 1);
      EXPECT_EQ(m.a.verdict.kind, tav::Kind::kMgs);
      EXPECT_EQ(cleared, cs.count);
      EXPECT_EQ(m.out.con, "");
    } else {
      EXPECT_EQ(m.a.verdict.sirestatus, -1);
      EXPECT_EQ(m.a.rec.sire, 0);
      EXPECT_EQ(m.a.verdict.kind, tav::Kind::kSire);
      EXPECT_EQ(cleared, 0);  // whole again
      EXPECT_EQ(m.out.con,
                verdict('F', "CALF", "SIRE", " SIRE1 match only ", "  59.3", "%,  90% expected") + "\n");
    }
  }
}

// A has a recorded sire without haplotypes: it is not scored (status 0) and the search turns to
// the paternal grandsire. B has no sire, so the search stays on the sire. Neither writes a
// verdict.
TEST(ParentCheck, SearchKindOfMissingSires) {
  MiniSearch m(2, 3);
  const int32_t sire = m.add('M', 0, 0, "19990101", "SIRE");
  const int32_t a = m.add('M', sire, 0, "20050101", "A");
  const int32_t b = m.add('M', 0, 0, "20050101", "B");
  m.haps(a, {1, 1}, {2, 2});
  m.haps(b, {1, 1}, {2, 2});
  m.build();
  tav::check_sire(m.take_up(a));
  EXPECT_EQ(m.a.verdict.kind, tav::Kind::kPgs);  // recorded, no haplotypes
  EXPECT_EQ(m.a.verdict.sirestatus, 0);
  tav::check_sire(m.take_up(b));
  EXPECT_EQ(m.a.verdict.kind, tav::Kind::kSire);
  EXPECT_EQ(m.a.verdict.sirestatus, 0);
  EXPECT_EQ(m.out.con, "");
}

TEST(ParentCheck, PercentageNotANumberAccepts) {
  // No autosomal segment and no homozygous one: 0 / 0 is below no threshold.
  MiniSearch m(1, 1);
  const int32_t dam = m.add('F', 0, 0, "1990", "DAM");
  const int32_t sire = m.add('M', 0, 0, "1990", "SIRE");
  const int32_t calf = m.add('M', sire, dam, "2000", "CALF");
  m.haps(dam, {3}, {4});
  m.haps(sire, {5}, {6});
  m.haps(calf, {1}, {2});
  m.build();
  tav::Ctx& c = m.take_up(calf);
  // The base is checked first, so the later checks really divide 0 by 0.
  EXPECT_EQ(m.a.self.matchbase, 0.0f);
  tav::check_dam(c);
  tav::check_sire(c);
  tav::check_mgs(c);
  EXPECT_EQ(m.a.verdict.damstatus, 1);
  EXPECT_EQ(m.a.verdict.sirestatus, 1);
  EXPECT_EQ(m.a.verdict.kind, tav::Kind::kMgs);
  EXPECT_EQ(m.a.verdict.mgsmatch, 0);
  EXPECT_EQ(m.out.extra + m.out.con, "");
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
    MiniSearch m(segs, segs + 1);
    const int32_t mgs = m.add('M', 0, 0, "1980", "MGS");
    const int32_t dam = m.add('F', mgs, 0, "1990", "DAM");
    const int32_t sire = m.add('M', 0, 0, "1990", "SIRE");
    const int32_t calf = m.add('M', sire, dam, "2000", "CALF");
    std::vector<int32_t> mgs1 = hap_of(segs, cs.share, 2, 7);
    // Segments right after the shared ones are set to 0, which the check counts as a match like a
    // 2.
    for (int s = cs.share; s < cs.share + cs.zeros; ++s) mgs1[static_cast<size_t>(s)] = 0;
    m.haps(mgs, mgs1, hap_of(segs, 0, 0, 8));
    m.haps(dam, hap_of(segs, 0, 0, 2), hap_of(segs, 0, 0, 3));
    m.haps(sire, hap_of(segs, 0, 0, 1), hap_of(segs, 0, 0, 5));
    m.haps(calf, hap_of(segs, 0, 0, 1), hap_of(segs, 0, 0, 2));
    m.build();
    tav::Ctx& c = m.take_up(calf);
    tav::check_dam(c);
    tav::check_sire(c);
    tav::check_mgs(c);
    // Whatever the share, the recorded maternal grandsire is kept and neither a paternal grandsire
    // nor a maternal granddam is recorded.
    EXPECT_EQ(m.a.rec.mgs, 1);
    EXPECT_EQ(m.a.rec.pgs, 0);
    EXPECT_EQ(m.a.rec.mgd, 0);
    EXPECT_EQ(m.a.verdict.code, tav::Code::kP);
    // The match count includes the zero segments, so 24 shared plus 1 zero reaches 25 and silences
    // the warning that 24 alone raises; a count of 0 warns with 0.0.
    EXPECT_EQ(m.a.verdict.mgsmatch, cs.share + cs.zeros);
    EXPECT_EQ(m.a.verdict.traceflag, cs.warn ? 1 : 0);
    // hapside is expected to read 2 on the shared segments, 1 on the zero ones and 0 on the rest.
    for (int s = 0; s < segs; ++s) {
      EXPECT_EQ(m.w.hapside[static_cast<size_t>(s)], s < cs.share ? 2 : (s < cs.share + cs.zeros ? 1 : 0));
    }
    EXPECT_EQ(m.out.extra, "");
    EXPECT_EQ(m.out.con,
              cs.warn ? verdict('M', "CALF", "MGS", " MGS  match only ", cs.shown, "%,  45% expected") : "")
        << cs.share;
  }
}

TEST(ParentCheck, MaternalGrandsireMatchCode) {
  // A rejected dam takes her sire with her; a sire without haplotypes searches for
  // the PGS; an MGS without haplotypes is not scored.
  MiniSearch m(4, 5);
  const int32_t gs = m.add('M', 0, 0, "1980", "GS");
  const int32_t dam = m.add('F', gs, 0, "1990", "DAM");
  const int32_t sire = m.add('M', gs, 0, "1990", "SIRE");
  const int32_t a = m.add('M', sire, dam, "2000", "A");
  const int32_t b = m.add('M', 0, dam, "2000", "B");
  const int32_t sire2 = m.add('M', 0, 0, "1990", "SIRE2");
  const int32_t c7 = m.add('M', sire2, dam, "2000", "C");
  m.haps(dam, {5, 5, 5, 5}, {6, 6, 6, 6});
  m.haps(a, {1, 1, 1, 1}, {2, 2, 2, 2});
  m.haps(b, {1, 1, 1, 1}, {5, 5, 5, 5});
  m.haps(c7, {1, 1, 1, 1}, {5, 5, 5, 5});
  m.build();
  // Row A: the dam carries neither 1 nor 2, so she is rejected and her sire GS is no longer the
  // MGS; the sire has no haplotypes, so his sire GS is recorded as PGS. Row B: the dam carries 5
  // and is kept, so GS stays as MGS, but with no haplotypes he is not scored. Row C: SIRE2 has no
  // haplotypes and no sire, so no PGS is recorded.
  struct Case {
    int32_t row;
    const char* kind;
    const char* code;
    int32_t mgs, pgs;
  } cases[] = {
      {a, "PGS ", " P  ", 0, gs},   // dam rejected: no MGS; the PGS is recorded
      {b, "SIRE", " 0  ", gs, 0},   // no sire recorded
      {c7, "PGS ", " 0  ", gs, 0},  // sire recorded without haplotypes, no PGS
  };
  for (const auto& cs : cases) {
    tav::Ctx& c = m.take_up(cs.row);
    tav::check_dam(c);
    tav::check_sire(c);
    tav::check_mgs(c);
    // Kind and code are compared as their padded four-character texts.
    EXPECT_TRUE((tav::kind_text(m.a.verdict.kind) == cs.kind)) << cs.row;
    EXPECT_TRUE((tav::code_text(m.a.verdict.code) == cs.code)) << cs.row;
    EXPECT_EQ(m.a.rec.mgs, cs.mgs) << cs.row;
    EXPECT_EQ(m.a.rec.pgs, cs.pgs) << cs.row;
    EXPECT_EQ(m.a.verdict.mgsmatch, 0);
    EXPECT_EQ(m.a.verdict.traceflag, 0);
  }
}
