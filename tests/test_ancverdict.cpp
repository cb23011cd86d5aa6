// Sire, PGS and MGS verdicts on small in-memory pedigrees: report and console
// lines byte for byte, and the hand-over with the working MGS. Every animal has 20
// autosomal segments and no homozygous segment, so both percentage scales are
// 5 % per shared segment.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e.h"
#include "minisearch.h"
#include "search/report.h"
#include "search/state.h"

using namespace tav;
using namespace tavtest;

namespace {

constexpr int32_t kSegs = 21, kXseg = 21, kN = 20;
const std::vector<int32_t> kH1 = plain(10, kSegs);
const std::vector<int32_t> kH2 = plain(20, kSegs);

MiniAnimal cand(const std::string& id, int32_t base, int32_t from, int32_t to, bool paternal = false) {
  MiniAnimal c;
  c.id = id;
  c.date = "19950101";
  c.outside = 2;
  c.h1 = mix(base, paternal ? kH1 : kH2, from, to);
  c.h2 = plain(base + 1, kSegs);
  return c;
}

std::string verdict(char sex, const std::string& id, const std::string& rel, const std::string& msg,
                    double pct) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%6.1f", pct);
  return std::string(1, sex) + " " + id17(id) + " " + id17(rel) + msg + buf + "%,  45% expected\n";
}

std::string line(const std::string& s) { return s + "\n"; }

struct Result {
  Next next;
  std::string best, extra, con;
  std::string code, kind;
  int32_t workmgs, sirestatus;
  std::vector<int32_t> w1, w2;
};

Result run(MiniSearch& m, int32_t row) {
  Ctx& c = m.start(row);
  const bool scanned = ancscan(c);
  Result r;
  r.next = scanned ? ancverdict(c) : mgs_finish(c);
  r.best = c.out.best;
  r.extra = c.out.extra;
  r.con = c.out.con;
  r.code = tav::code_text(c.a.verdict.code);
  r.kind = tav::kind_text(c.a.verdict.kind);
  r.workmgs = c.a.verdict.workmgs;
  r.sirestatus = c.a.verdict.sirestatus;
  r.w1.assign(c.w.w1(), c.w.w1() + kN);
  r.w2.assign(c.w.w2(), c.w.w2() + kN);
  return r;
}

// The maternal working haplotype with segments from..to cleared.
std::vector<int32_t> w2_without(int32_t from, int32_t to) {
  std::vector<int32_t> v(kH2.begin(), kH2.begin() + kN);
  for (int32_t s = from; s <= to; ++s) v[static_cast<size_t>(s - 1)] = 0;
  return v;
}

// MGS search: rows 1..6 are MGGS, MGGD, MGS (no haplotypes unless given), MGD,
// dam (no haplotypes: dam code " P"), sire (accepted everywhere, so the paternal
// working haplotype is all 0). Candidates follow, the animal (born 20050601) last.
struct Family {
  MiniSearch m{kSegs, kXseg};
  int32_t mgs, dam, sire;
  Family() {
    const int32_t mggs = m.add({'M', 0, 0, "19850101", "MGGS", {}, {}, 1, 0});
    const int32_t mggd = m.add({'F', 0, 0, "19850101", "MGGD", {}, {}, 1, 0});
    mgs = m.add({'M', 0, 0, "19900101", "MGS", {}, {}, 1, 0});
    const int32_t mgd = m.add({'F', mggs, mggd, "19900101", "MGD", {}, {}, 1, 0});
    dam = m.add({'F', mgs, mgd, "19980101", "DAM", {}, {}, 1, 0});
    sire = m.add({'M', 0, 0, "19980101", "SIRE", kH1, plain(60, kSegs), 1, 0});
  }
  void mgs_shares(int32_t from, int32_t to, int8_t typed = 1) {
    m.animal(mgs) = cand("MGS", 40, from, to);
    m.animal(mgs).typed = typed;
  }
  Result go() {
    const int32_t row = m.add({'F', sire, dam, "20050601", "ANIMAL", kH1, kH2, 1, 0});
    m.build();
    return run(m, row);
  }
};

std::string mgs_line(const std::string& code, const std::string& anc, const std::string& r1,
                     const std::string& r2, const std::string& r3, double a, double p1, double p2,
                     double p3) {
  return line(report_line('F', "ANIMAL", " P", " MGS  ", code, anc, r1, r2, r3, 45.0, a, p1, p2, p3));
}

const std::string kBirthYears = "  birth year animal dam trueMGS = 20050601 19980101 19950101\n";
const std::vector<int32_t> kZeros(kN, 0);

}  // namespace

TEST(MgsVerdict, AddedMgsLeadsToGreatGrandsireStep) {
  // No MGS recorded; A shares 10 of 20 (>= 7 and > 1.15 * 0): "ADD ", found line
  // 50.0, no 2nd line (the second slot is empty), birth years, empty line.
  Family f;
  f.m.animal(f.dam).sire = 0;
  const int32_t a = f.m.add(cand("A", 70, 1, 10));
  const Result r = f.go();
  EXPECT_EQ(r.best, mgs_line("ADD ", kUnk, "A", kUnk, kUnk, 0.0, 50.0, 0.0, 0.0));
  EXPECT_EQ(r.extra, "");
  EXPECT_EQ(r.con, verdict('F', "ANIMAL", "A", " MGS  match found", 50.0) + kBirthYears + "\n");
  EXPECT_EQ(r.next, Next::kMggs);
  EXPECT_EQ(r.workmgs, a);
  // The haplotype shared with the new MGS is gone; the paternal side was cleared
  // by the accepted sire.
  EXPECT_EQ(r.w1, kZeros);
  EXPECT_EQ(r.w2, w2_without(1, 10));
}

TEST(MgsVerdict, AddedMgsWithoutTypedHaplotypesEndsTheAnimal) {
  Family f;
  f.m.animal(f.dam).sire = 0;
  MiniAnimal a = cand("A", 70, 1, 10);
  a.typed = 0;
  f.m.add(a);
  const Result r = f.go();
  EXPECT_EQ(r.code, "ADD ");
  EXPECT_EQ(r.next, Next::kDone);
  EXPECT_EQ(r.workmgs, 0);
}

TEST(MgsVerdict, FixKeepsTheRecordedMgsAsWorkingMgs) {
  // MGS shares 3 (warning 15.0); X 10, Y 8, Z 5: the MGS is not among the three,
  // 10 >= 7 and 10 > 1.15 * 8 = 9.2: "FIX ". The side record is X's (kept when X
  // became the best: 10 > 1.15 * 3).
  Family f;
  f.mgs_shares(1, 3);
  f.m.add(cand("X", 70, 5, 14));
  f.m.add(cand("Y", 72, 11, 18));
  f.m.add(cand("Z", 74, 15, 19));
  const Result r = f.go();
  EXPECT_EQ(r.best, mgs_line("FIX ", "MGS", "X", "Y", "Z", 15.0, 50.0, 40.0, 25.0));
  EXPECT_EQ(r.con, verdict('F', "ANIMAL", "MGS", " MGS  match only ", 15.0) +
                       verdict('F', "ANIMAL", "X", " MGS  match found", 50.0) +
                       verdict('F', "ANIMAL", "Y", " MGS  match 2nd  ", 40.0) + kBirthYears + "\n");
  EXPECT_EQ(r.next, Next::kMggs);
  EXPECT_EQ(r.workmgs, f.mgs);
  EXPECT_EQ(r.w2, w2_without(5, 14));
}

TEST(MgsVerdict, RecordedMgsFirst) {
  // MGS shares 6 (scanned, no warning), X 4: " 1  ", no console line at all.
  Family f;
  f.mgs_shares(1, 6);
  f.m.add(cand("X", 70, 1, 4));
  const Result r = f.go();
  EXPECT_EQ(r.best, mgs_line(" 1  ", "MGS", "MGS", "X", kUnk, 30.0, 30.0, 20.0, 0.0));
  EXPECT_EQ(r.con, "");
  EXPECT_EQ(r.next, Next::kMggs);
  EXPECT_EQ(r.workmgs, f.mgs);
  EXPECT_EQ(r.w2, w2_without(1, 6));
}

TEST(MgsVerdict, RecordedMgsSecondBehindAClearWinner) {
  // X 10 > 1.15 * 6: a clear winner, yet the recorded MGS is second: " 2  ", and
  // the console lines still name X.
  Family f;
  f.mgs_shares(1, 6);
  f.m.add(cand("X", 70, 7, 16));
  const Result r = f.go();
  EXPECT_EQ(r.best, mgs_line(" 2  ", "MGS", "X", "MGS", kUnk, 30.0, 50.0, 30.0, 0.0));
  EXPECT_EQ(r.con, verdict('F', "ANIMAL", "X", " MGS  match found", 50.0) +
                       verdict('F', "ANIMAL", "MGS", " MGS  match 2nd  ", 30.0) + kBirthYears + "\n");
  EXPECT_EQ(r.next, Next::kMggs);
  EXPECT_EQ(r.workmgs, f.mgs);
  EXPECT_EQ(r.w2, w2_without(7, 16));
}

TEST(MgsVerdict, DeleteAndFourPlus) {
  // MGS not among X, Y, Z (6, 6, 5 or 6, 6, 6) and no clear winner (6 < 7): below
  // 5 shared segments "DEL " (to the dam search), else " 4+ ".
  for (int32_t shared : {3, 5}) {
    Family f;
    f.mgs_shares(1, shared);
    f.m.add(cand("X", 70, 4, 9));
    f.m.add(cand("Y", 72, 10, 15));
    f.m.add(cand("Z", 74, 15, shared == 3 ? 19 : 20));
    const Result r = f.go();
    const double z = shared == 3 ? 25.0 : 30.0;
    const std::string code = shared == 3 ? "DEL " : " 4+ ";
    EXPECT_EQ(r.best, mgs_line(code, "MGS", "X", "Y", "Z", 5.0 * shared, 30.0, 30.0, z)) << shared;
    std::string con = shared == 3 ? verdict('F', "ANIMAL", "MGS", " MGS  match only ", 15.0) : "";
    con += verdict('F', "ANIMAL", "X", " MGS  match 1st  ", 30.0) +
           verdict('F', "ANIMAL", "Y", " MGS  match 2nd  ", 30.0) + "\n";
    EXPECT_EQ(r.con, con) << shared;
    EXPECT_EQ(r.next, shared == 3 ? Next::kDam : Next::kMggs) << shared;
    EXPECT_EQ(r.workmgs, shared == 3 ? 0 : f.mgs) << shared;
    EXPECT_EQ(r.w2, w2_without(1, shared)) << shared;
  }
}

TEST(MgsVerdict, SubstituteForMgsWithoutHaplotypes) {
  // The recorded MGS has no haplotypes. X 9 >= 0.45 * 20 and > 1.15 * 3: "SUB ",
  // and the animal ends (no typed working MGS, no dam search). With 8: " P  " and
  // the dam search follows.
  for (int32_t shared : {9, 8}) {
    Family f;
    f.m.add(cand("X", 70, 1, shared));
    f.m.add(cand("Y", 72, 1, 3));
    const Result r = f.go();
    const std::string code = shared == 9 ? "SUB " : " P  ";
    EXPECT_EQ(r.best, mgs_line(code, "MGS", "X", "Y", kUnk, 0.0, 5.0 * shared, 15.0, 0.0)) << shared;
    EXPECT_EQ(r.con, verdict('F', "ANIMAL", "X", " MGS  match found", 5.0 * shared) +
                         verdict('F', "ANIMAL", "Y", " MGS  match 2nd  ", 15.0) + kBirthYears + "\n")
        << shared;
    EXPECT_EQ(r.next, shared == 9 ? Next::kDone : Next::kDam) << shared;
    EXPECT_EQ(r.w2, w2_without(1, shared)) << shared;
  }
}

TEST(MgsVerdict, NoMgsAndNoClearWinner) {
  Family f;
  f.m.animal(f.dam).sire = 0;
  f.m.add(cand("X", 70, 1, 6));
  f.m.add(cand("Y", 72, 7, 11));
  const Result r = f.go();
  EXPECT_EQ(r.best, mgs_line(" 0  ", kUnk, "X", "Y", kUnk, 0.0, 30.0, 25.0, 0.0));
  EXPECT_EQ(r.con, "");
  EXPECT_EQ(r.next, Next::kDam);
}

TEST(MgsVerdict, RankCodeWithUntypedMgsEndsTheAnimal) {
  // MGS (typed code 0) shares 4 (warning 20.0), third behind X 6 and Y 5.
  Family f;
  f.mgs_shares(1, 4, 0);
  f.m.add(cand("X", 70, 5, 10));
  f.m.add(cand("Y", 72, 11, 15));
  const Result r = f.go();
  EXPECT_EQ(r.best, mgs_line(" 3  ", "MGS", "X", "Y", "MGS", 20.0, 30.0, 25.0, 20.0));
  EXPECT_EQ(r.con, verdict('F', "ANIMAL", "MGS", " MGS  match only ", 20.0) +
                       verdict('F', "ANIMAL", "X", " MGS  match 1st  ", 30.0) +
                       verdict('F', "ANIMAL", "Y", " MGS  match 2nd  ", 25.0) + "\n");
  EXPECT_EQ(r.next, Next::kDone);
}

TEST(MgsVerdict, AcceptedWithoutScan) {
  // MGS shares 8 >= 7: "OK  ", no line; its side is cleared and it is the working MGS.
  Family f;
  f.mgs_shares(3, 10);
  f.m.add(cand("X", 70, 1, 15));
  const Result r = f.go();
  EXPECT_EQ(r.code, "OK  ");
  EXPECT_EQ(r.best, "");
  EXPECT_EQ(r.con, "");
  EXPECT_EQ(r.next, Next::kMggs);
  EXPECT_EQ(r.workmgs, f.mgs);
  EXPECT_EQ(r.w2, w2_without(3, 10));
}

namespace {

// Sire search: no dam (dam code " 0"); the recorded sire, when given, shares the
// paternal haplotype on 1..`sire_shares` and is rejected below 12 (60 %).
struct SireSearch {
  MiniSearch m{kSegs, kXseg};
  int32_t sire = 0;
  explicit SireSearch(int32_t sire_shares) {
    if (sire_shares > 0) sire = m.add(cand("RSIRE", 40, 1, sire_shares, true));
  }
  Result go() {
    const int32_t row = m.add({'M', sire, 0, "20050601", "ANIMAL", kH1, kH2, 1, 0});
    m.build();
    return run(m, row);
  }
};

std::string extra_line(const std::string& tag, const std::string& code, const std::string& anc,
                       const std::string& r1, const std::string& r2, const std::string& r3,
                       double e, double a, double p1, double p2, double p3) {
  return line(report_line('M', "ANIMAL", " 0", tag, code, anc, r1, r2, r3, e, a, p1, p2, p3));
}

}  // namespace

TEST(SireVerdict, FoundAtExactlyEighty) {
  // X shares 16 of 20 = 80.0 on the parent scale: found. "ADD " without a
  // recorded sire, "FIX " when the recorded one (10 = 50.0) was rejected.
  for (int32_t rec : {0, 10}) {
    SireSearch s(rec);
    s.m.add(cand("X", 70, 1, 16, true));
    s.m.add(cand("Y", 72, 1, 9, true));
    const Result r = s.go();
    const std::string anc = rec ? "RSIRE" : kUnk;
    const std::string second = rec ? "RSIRE" : "Y";
    const std::string third = rec ? "Y" : kUnk;
    EXPECT_EQ(r.extra, extra_line(" SIRE ", rec ? "FIX " : "ADD ", anc, "X", second, third, 90.0,
                                  rec ? 50.0 : 0.0, 80.0, rec ? 50.0 : 45.0, rec ? 45.0 : 0.0))
        << rec;
    EXPECT_EQ(r.best, "");
    EXPECT_EQ(r.con, "");
    EXPECT_EQ(r.next, Next::kDam);
    EXPECT_EQ(r.sirestatus, rec ? -1 : 1);
  }
}

TEST(SireVerdict, RejectedSireBelowEighty) {
  // X 15 = 75.0 < 80. The rejected sire (10) second: "LOW "; sharing 5 and behind
  // X, Y, Z: "DEL ". Then the PGS verdict: no PGS, " 0  ", a " PGS  " line.
  {
    SireSearch s(10);
    s.m.add(cand("X", 70, 1, 15, true));
    const Result r = s.go();
    EXPECT_EQ(r.extra,
              extra_line(" SIRE ", "LOW ", "RSIRE", "X", "RSIRE", kUnk, 90.0, 50.0, 75.0, 50.0, 0.0) +
                  extra_line(" PGS  ", " 0  ", kUnk, "X", "RSIRE", kUnk, 45.0, 0.0, 75.0, 50.0, 0.0));
    EXPECT_EQ(r.next, Next::kDam);
    EXPECT_EQ(r.kind, "PGS ");
    EXPECT_EQ(r.sirestatus, -1);
  }
  {
    SireSearch s(5);
    s.m.add(cand("X", 70, 1, 15, true));
    s.m.add(cand("Y", 72, 1, 14, true));
    s.m.add(cand("Z", 74, 1, 13, true));
    const Result r = s.go();
    EXPECT_EQ(r.extra,
              extra_line(" SIRE ", "DEL ", "RSIRE", "X", "Y", "Z", 90.0, 25.0, 75.0, 70.0, 65.0) +
                  extra_line(" PGS  ", " 0  ", kUnk, "X", "Y", "Z", 45.0, 0.0, 75.0, 70.0, 65.0));
    EXPECT_EQ(r.next, Next::kDam);
  }
}

TEST(SireVerdict, NoSireAndNoneFound) {
  SireSearch s(0);
  s.m.add(cand("X", 70, 1, 15, true));
  const Result r = s.go();
  EXPECT_EQ(r.extra, extra_line(" PGS  ", " 0  ", kUnk, "X", kUnk, kUnk, 45.0, 0.0, 75.0, 0.0, 0.0));
  EXPECT_EQ(r.next, Next::kDam);
  EXPECT_EQ(r.sirestatus, 1);
}

namespace {

// PGS search: the sire is recorded without haplotypes; his sire (the PGS) shares
// the paternal haplotype on 1..`pgs_shares`.
struct PgsSearch {
  MiniSearch m{kSegs, kXseg};
  int32_t pgs, sire, dam = 0;
  explicit PgsSearch(int32_t pgs_shares) {
    pgs = m.add(cand("PGS", 40, 1, pgs_shares, true));
    sire = m.add({'M', pgs, 0, "19980101", "RSIRE", {}, {}, 1, 0});
  }
  Result go() {
    const int32_t row = m.add({'M', sire, dam, "20050601", "ANIMAL", kH1, kH2, 1, 0});
    m.build();
    return run(m, row);
  }
};

}  // namespace

TEST(PgsVerdict, CandidateReachingTheSireThreshold) {
  // X 16 = 80.0: "FIX " on a " SIRE " line with 45.0 and the recorded sire.
  PgsSearch p(8);
  p.m.add(cand("X", 70, 1, 16, true));
  const Result r = p.go();
  EXPECT_EQ(r.extra, extra_line(" SIRE ", "FIX ", "RSIRE", "X", "PGS", kUnk, 45.0, 40.0, 80.0, 40.0, 0.0));
  EXPECT_EQ(r.next, Next::kDam);
  EXPECT_EQ(r.sirestatus, 1);
}

TEST(PgsVerdict, RecordedPgsFirstOrTooLow) {
  // PGS best with 8 (40.0): " 1  "; best with 4 (< 5 segments): "DEL ".
  for (int32_t shared : {8, 4}) {
    PgsSearch p(shared);
    p.m.add(cand("X", 70, 1, shared - 1, true));
    const Result r = p.go();
    const double a = 5.0 * shared;
    EXPECT_EQ(r.extra, extra_line(" PGS  ", shared == 8 ? " 1  " : "DEL ", "PGS", "PGS", "X", kUnk,
                                  45.0, a, a, a - 5.0, 0.0))
        << shared;
    EXPECT_EQ(r.best, "");
    EXPECT_EQ(r.next, Next::kDam);
  }
}

TEST(PgsVerdict, NothingSharedGoesOnToTheMgsVerdict) {
  // The PGS shares nothing: third slot, "DEL " (0 < 5), no candidate in slot 1, so
  // the MGS verdict follows as a PGS search. No MGS: " 0  " and an MGS line; an MGS
  // without haplotypes: " P  ", nothing written.
  for (bool mgs : {false, true}) {
    PgsSearch p(0);
    if (mgs) {
      const int32_t m = p.m.add({'M', 0, 0, "19900101", "MGS", {}, {}, 1, 0});
      p.dam = p.m.add({'F', m, 0, "19980101", "DAM", {}, {}, 1, 0});
    }
    const Result r = p.go();
    EXPECT_EQ(r.extra, "") << mgs;
    EXPECT_EQ(r.best, mgs ? "" : line(report_line('M', "ANIMAL", " 0", " MGS  ", " 0  ", kUnk, kUnk,
                                                   kUnk, "PGS", 45.0, 0.0, 0.0, 0.0, 0.0)))
        << mgs;
    EXPECT_EQ(r.code, mgs ? " P  " : " 0  ") << mgs;
    EXPECT_EQ(r.next, Next::kDam) << mgs;
  }
}
