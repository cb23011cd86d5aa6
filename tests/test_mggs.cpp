// The maternal great-grandsire step on hand-built families: the animal's working
// haplotypes hold only the haplotype its dam took from her dam (first side cleared,
// second side 1000 + s on segment s), and each male "shares" a chosen number of the
// 100 autosomal segments with it, so every percentage is that number.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e.h"
#include "minisearch.h"
#include "search/report.h"
#include "search/state.h"

using namespace tavtest;

namespace {

constexpr int32_t kSegs = 100;

struct FamilyOpts {
  int ggs = -1;              // segments the recorded MGGS shares; -1 = no haplotypes
  int c1 = 0, c2 = 0, c3 = 0;
  bool mgdsire = true;       // the MGD's sire (the MGGS) is recorded
  bool inbred = false;       // the dam's sire is the MGGS himself (sire mated to his daughter)
  int mgdtyped = -1;         // MGD haplotypes: -1 none, else her typed code
  std::string c1date = "19860101";
};

// Rows: 1 PX, 2 PY (parents of the candidates), 3 GGS, 4 GGD, 5-7 C1-C3, 8 MGD,
// 9 MGS, 10 DAM, 11 SIRE, 12 ANIMAL.
struct Family {
  MiniSearch m{kSegs, kSegs + 1};
  static constexpr int32_t kGgs = 3, kMgd = 8, kMgs = 9, kDam = 10, kAnimal = 12;

  explicit Family(const FamilyOpts& o) {
    auto shares = [](int32_t r, int count) {
      return std::make_pair(carrying(kSegs, count, 1000, 100000 + 1000 * r), carrying(kSegs, 0, 0, 200000 + 1000 * r));
    };
    m.add('M', 0, 0, "19800101", "PX");
    m.add('F', 0, 0, "19800101", "PY");
    m.add('M', 0, 0, "19850101", "GGS");
    m.add('F', 0, 0, "19850101", "GGD");
    const int cnt[3] = {o.c1, o.c2, o.c3};
    for (int i = 0; i < 3; ++i) {
      const int32_t r = m.add('M', 1, 2, i == 0 ? o.c1date : "19860101", "C" + std::to_string(i + 1));
      auto [h1, h2] = shares(r, cnt[i]);
      m.haps(r, h1, h2);
      m.animal(r).outside = 2;
    }
    m.add('F', o.mgdsire ? kGgs : 0, 4, "19900101", "MGD");
    m.add('M', 0, 0, "19890101", "MGS");
    m.add('F', o.inbred ? kGgs : kMgs, kMgd, "19950101", "DAM");
    m.add('M', 0, 0, "19940101", "SIRE");
    m.add('M', 11, kDam, "20000101", "ANIMAL");
    if (o.ggs >= 0) {
      auto [h1, h2] = shares(kGgs, o.ggs);
      m.haps(kGgs, h1, h2);
    }
    if (o.mgdtyped >= 0) {
      auto [h1, h2] = shares(kMgd, 0);
      m.haps(kMgd, h1, h2, static_cast<int8_t>(o.mgdtyped));
    }
    for (int32_t r : {kMgs, kDam, 11, kAnimal}) {
      auto [h1, h2] = shares(r, 0);
      m.haps(r, h1, h2);
    }
    m.build();
  }
  // The animal taken up as the steps after the grandsire scan find it.
  MiniSearch& take_up() {
    m.past_scan(kAnimal);
    return m;
  }
};

// Runs the step for the animal as the MGS finish leaves it: the recorded MGS (or,
// for an inbred dam, the MGGS) accepted without a scan, maternal haplotype left.
MiniSearch& run(MiniSearch& s, const FamilyOpts& o) {
  s.a.verdict.workmgs = o.inbred ? Family::kGgs : Family::kMgs;
  tav::Ctx& c = s.ctx();
  for (int32_t i = 0; i < c.n; ++i) {
    s.w.w1()[i] = 0;
    s.w.w2()[i] = 1000 + i + 1;
  }
  tav::mggs_step(c);
  return s;
}

std::string vline(const std::string& rel, const std::string& msg, double pct) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%6.1f", pct);
  return "M " + id17("ANIMAL") + " " + id17(rel) + msg + buf + "%,  20% expected";
}

const std::string kBirth = "  birth year animal dam trueMGGS= 20000101 19950101 19860101";

std::string mggs_line(const std::string& mgdcode, const std::string& code, const std::string& anc,
                      double panc, const std::string& r1, double p1, const std::string& r2, double p2,
                      const std::string& r3, double p3) {
  return report_line('M', "ANIMAL", mgdcode, " MGGS ", code, anc, r1, r2, r3, 20.0, panc, p1, p2, p3);
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

}  // namespace

TEST(Mggs, VerdictTable) {
  struct Case {
    const char* name;
    FamilyOpts o;
    std::string best;                // expected bestmatches text
    std::vector<std::string> con;    // expected console lines
  };
  const std::string unk = kUnk;
  FamilyOpts add;  // no MGGS recorded: 20 >= 15 and 20 > 1.15 * 10
  add.mgdsire = false, add.c1 = 20, add.c2 = 10, add.c3 = 5;
  FamilyOpts none = add;  // 20 > 1.15 * 18 = 20.7 fails; no MGGS, so no console line
  none.c2 = 18;
  FamilyOpts sub;  // MGGS without haplotypes: 25 >= 20 and 25 > 1.2 * 10
  sub.c1 = 25, sub.c2 = 10, sub.c3 = 5;
  FamilyOpts p = sub;  // 18 < 20: " P  ", yet 18 >= 15 and 18 > 12 finds a match
  p.c1 = 18;
  FamilyOpts fix;  // MGGS 5 < 7 warns; best 20 >= 17 and 20 > 1.2 * 10; MGGS not in the three
  fix.ggs = 5, fix.c1 = 20, fix.c2 = 10, fix.c3 = 8;
  FamilyOpts second;  // MGGS 12 ranks second: " 2  " though 20 >= 17 and 20 > 14.4
  second.ggs = 12, second.c1 = 20, second.c2 = 5, second.c3 = 3;
  FamilyOpts del;  // MGGS 3 < 5 and out of the three; best 12 < 17 and 12 < 15
  del.ggs = 3, del.c1 = 12, del.c2 = 11, del.c3 = 10;
  FamilyOpts inbred = del;  // the same counts when the MGGS is also the working MGS
  inbred.inbred = true;
  FamilyOpts four;  // MGGS 10 >= 5, out of the three, best 14 < 17
  four.ggs = 10, four.c1 = 14, four.c2 = 13, four.c3 = 12;
  FamilyOpts first;  // MGGS the best: " 1  " and no console line
  first.ggs = 14, first.c1 = 10, first.c2 = 5, first.c3 = 3;
  FamilyOpts third;
  third.ggs = 12, third.c1 = 14, third.c2 = 13, third.c3 = 3;

  const Case cases[] = {
      {"ADD", add, mggs_line(" P", "ADD ", unk, 0, "C1", 20, "C2", 10, "C3", 5),
       {vline("C1", " MGGS match found", 20), vline("C2", " MGGS match 2nd  ", 10), kBirth, ""}},
      {"0", none, mggs_line(" P", " 0  ", unk, 0, "C1", 20, "C2", 18, "C3", 5), {}},
      {"SUB", sub, mggs_line(" P", "SUB ", "GGS", 0, "C1", 25, "C2", 10, "C3", 5),
       {vline("C1", " MGGS match found", 25), vline("C2", " MGGS match 2nd  ", 10), kBirth, ""}},
      {"P", p, mggs_line(" P", " P  ", "GGS", 0, "C1", 18, "C2", 10, "C3", 5),
       {vline("C1", " MGGS match found", 18), vline("C2", " MGGS match 2nd  ", 10), kBirth, ""}},
      {"FIX", fix, mggs_line(" P", "FIX ", "GGS", 5, "C1", 20, "C2", 10, "C3", 8),
       {vline("GGS", " MGGS match only ", 5), vline("C1", " MGGS match found", 20),
        vline("C2", " MGGS match 2nd  ", 10), kBirth, ""}},
      {"2", second, mggs_line(" P", " 2  ", "GGS", 12, "C1", 20, "GGS", 12, "C2", 5),
       {vline("C1", " MGGS match found", 20), vline("GGS", " MGGS match 2nd  ", 12), kBirth, ""}},
      {"DEL", del, mggs_line(" P", "DEL ", "GGS", 3, "C1", 12, "C2", 11, "C3", 10),
       {vline("GGS", " MGGS match only ", 3), vline("C1", " MGGS match 1st  ", 12),
        vline("C2", " MGGS match 2nd  ", 11), ""}},
      {"4+ inbred", inbred, mggs_line(" P", " 4+ ", "GGS", 3, "C1", 12, "C2", 11, "C3", 10),
       {vline("GGS", " MGGS match only ", 3), vline("C1", " MGGS match 1st  ", 12),
        vline("C2", " MGGS match 2nd  ", 11), ""}},
      {"4+", four, mggs_line(" P", " 4+ ", "GGS", 10, "C1", 14, "C2", 13, "C3", 12),
       {vline("C1", " MGGS match 1st  ", 14), vline("C2", " MGGS match 2nd  ", 13), ""}},
      {"1", first, mggs_line(" P", " 1  ", "GGS", 14, "GGS", 14, "C1", 10, "C2", 5), {}},
      {"3", third, mggs_line(" P", " 3  ", "GGS", 12, "C1", 14, "C2", 13, "GGS", 12),
       {vline("C1", " MGGS match 1st  ", 14), vline("C2", " MGGS match 2nd  ", 13), ""}},
  };
  for (const auto& cs : cases) {
    Family f(cs.o);
    MiniSearch& s = f.take_up();
    run(s, cs.o);
    EXPECT_EQ(s.out.best, cs.best + "\n") << cs.name;
    EXPECT_EQ(s.out.con, joined(cs.con)) << cs.name;
    EXPECT_EQ(s.out.extra, "") << cs.name;
    EXPECT_EQ(std::string(tav::code_text(s.a.verdict.code)), cs.best.substr(27, 4)) << cs.name;
  }
}

TEST(Mggs, RecordedShareDecidesTheScan) {
  // 0.15f * 100 is slightly above 15: 15 shared segments still scan, 16 do not.
  FamilyOpts o;
  o.ggs = 15, o.c1 = 4, o.c2 = 3, o.c3 = 2;
  {
    Family f(o);
    MiniSearch& s = f.take_up();
    run(s, o);
    EXPECT_EQ(s.out.best, mggs_line(" P", " 1  ", "GGS", 15, "GGS", 15, "C1", 4, "C2", 3) + "\n");
    EXPECT_EQ(s.out.con, "");
  }
  o.ggs = 16;
  {
    Family f(o);
    MiniSearch& s = f.take_up();
    run(s, o);
    EXPECT_EQ(s.out.best, "");
    EXPECT_EQ(s.out.con, "");
    EXPECT_EQ(s.a.verdict.code, tav::Code::kOk);
  }
  // 7 shared segments is not below 0.07f * 100 (7.0000005): no warning; 6 warns.
  o.ggs = 7;
  {
    Family f(o);
    MiniSearch& s = f.take_up();
    run(s, o);
    EXPECT_EQ(s.out.con, "");
  }
}

TEST(Mggs, GranddamCode) {
  // A typed MGD stops the scan: the warning and its closing empty line only.
  FamilyOpts o;
  o.ggs = 3, o.c1 = 20, o.mgdtyped = 1;
  {
    Family f(o);
    MiniSearch& s = f.take_up();
    run(s, o);
    EXPECT_EQ(s.out.best, "");
    EXPECT_EQ(s.out.con, vline("GGS", " MGGS match only ", 3) + "\n\n");
    EXPECT_EQ(s.a.verdict.code, tav::Code::kOk);
  }
  // An MGD with imputed haplotypes only does not; her code fills the dam columns.
  o.mgdtyped = 0;
  o.c1 = 12;
  {
    Family f(o);
    MiniSearch& s = f.take_up();
    run(s, o);
    // GGS 3, C1 12, then zeros for C2, C3, MGS and SIRE (all males with progeny): the
    // last zero takes third place and the MGGS ranks second.
    EXPECT_EQ(s.out.best, mggs_line(" I", " 2  ", "GGS", 3, "C1", 12, "GGS", 3, "SIRE", 0) + "\n");
    EXPECT_EQ(s.out.con, joined({vline("GGS", " MGGS match only ", 3), vline("C1", " MGGS match 1st  ", 12),
                                 vline("GGS", " MGGS match 2nd  ", 3), ""}));
  }
}

TEST(Mggs, UnknownGranddam) {
  // MGD unknown: MGGS and MGGD are row 0, so a male with an unknown parent is not
  // scored, however much he shares. C1 (unknown sire) would have been the best.
  FamilyOpts o;
  o.c1 = 30, o.c2 = 20, o.c3 = 10;
  Family f(o);
  f.m.animal(5).sire = 0;
  f.m.build();
  MiniSearch& s = f.take_up();
  s.a.primed.mgd = -1;
  run(s, o);
  // C2: 20 >= 15 and 20 > 1.15 * 10.
  EXPECT_EQ(s.out.best, report_line('M', "ANIMAL", " 0", " MGGS ", "ADD ", kUnk, "C2", "C3", kUnk, 20, 0, 20, 10, 0) + "\n");
  EXPECT_EQ(s.out.con, joined({vline("C2", " MGGS match found", 20), vline("C3", " MGGS match 2nd  ", 10), kBirth, ""}));
}

TEST(Mggs, BirthDateLimit) {
  // Recorded MGS: the animal's date less 5 years, 19950101. With the MGS taken from
  // the grandsire scan: the dam's date less 2, 19930101. C1 is born on the limit
  // (scored) or a day after it (passed over).
  struct Case {
    bool fromscan;
    const char* c1date;
    bool scored;
  } cases[] = {{false, "19950101", true}, {false, "19950102", false},
               {true, "19930101", true},  {true, "19930102", false}};
  for (const auto& cs : cases) {
    FamilyOpts o;
    o.ggs = 3, o.c1 = 12, o.c2 = 11, o.c3 = 10, o.c1date = cs.c1date;
    Family f(o);
    MiniSearch& s = f.take_up();
    if (cs.fromscan) s.a.verdict.best.row[0] = Family::kMgs;
    run(s, o);
    EXPECT_EQ(std::string(s.a.limit.birthvec, 8), cs.fromscan ? "19930101" : "19950101");
    EXPECT_EQ(s.a.great.best.row[0], cs.scored ? 5 : 6) << cs.c1date;
  }
}

TEST(Mggs, RankingKeepsEarlierOnTies) {
  // Equal counts: a later candidate takes third place but never passes an earlier one.
  FamilyOpts o;
  o.ggs = 10, o.c1 = 10, o.c2 = 10, o.c3 = 10;
  Family f(o);
  MiniSearch& s = f.take_up();
  run(s, o);
  EXPECT_EQ(s.a.great.best.row[0], Family::kGgs);
  EXPECT_EQ(s.a.great.best.row[1], 5);
  EXPECT_EQ(s.a.great.best.row[2], 7);
  EXPECT_EQ(s.a.verdict.code, tav::Code::kRank1);
}

TEST(Mggs, NoAutosomalSegments) {
  FamilyOpts o;
  o.ggs = 0;
  Family f(o);
  f.m.xseg = 1;
  f.m.build();
  MiniSearch& s = f.take_up();
  run(s, o);
  EXPECT_EQ(s.out.best, "");
  EXPECT_EQ(s.out.con, "");
  EXPECT_EQ(s.a.verdict.code, tav::Code::kOk);
}

TEST(Mggs, ExampleTraces) {
  FamilyOpts o;
  o.ggs = 3, o.c1 = 12, o.c2 = 11, o.c3 = 10;
  Family f(o);
  f.m.animal(Family::kAnimal).id = "AYUSA000071350542";
  f.m.build();
  MiniSearch& s = f.take_up();
  run(s, o);
  auto trace = [](int m3, int count) {
    char buf[120];
    std::snprintf(buf, sizeof buf, " Example AYUSA000071350542 match3 = %10d matches = %10d", m3, count);
    return std::string(buf);
  };
  const auto lines = lines_of(s.out.con);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[1], "  maxsearch =         11yearchk = 19950101");
  // GGS (3), then C1 (12), C2 (11), C3 (10): the third best after each placement.
  EXPECT_EQ(lines[2], trace(3, 3));
  EXPECT_EQ(lines[3], trace(12, 12));
  EXPECT_EQ(lines[4], trace(11, 11));
  EXPECT_EQ(lines[5], trace(10, 10));
}
