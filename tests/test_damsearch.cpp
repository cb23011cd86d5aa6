// The dam search on hand-built families of 10 autosomal segments. The animal
// carries 100 + s and 200 + s on segment s; its accepted sire carries 100 + s, so
// after the sire's side is cleared only 200 + s is left, and a female carrying it on
// j segments (heterozygous elsewhere) has a dam count of j on a base of 0 + 10:
// 10 j percent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e.h"
#include "minisearch.h"
#include "search/score.h"
#include "search/report.h"
#include "search/state.h"

using namespace tavtest;

namespace {

constexpr int32_t kN = 10;

std::vector<int32_t> own(int32_t first) { return carrying(kN, kN, first, 0); }
std::vector<int32_t> unique(int32_t r) { return carrying(kN, 0, 0, 5000 + 100 * r); }
// A female sharing the animal's maternal haplotype on `j` segments.
void maternal(MiniSearch& h, int32_t r, int j) { h.haps(r, carrying(kN, j, 200, 3000 + 100 * r), unique(r)); }

std::string dam_line(char sex, const std::string& damcode, const std::string& tag, const std::string& code,
                     const std::string& anc, const std::string& dam, double pct) {
  return report_line(sex, "ANIMAL", damcode, tag, code, anc, dam, kUnk, kUnk, 90, 0, pct, 0, 0) + "\n";
}
// The console copy: the same columns up to the expected rate and the dam's percentage.
std::string dam_console(char sex, const std::string& damcode, const std::string& tag, const std::string& code,
                        const std::string& anc, const std::string& dam, const std::string& r2,
                        const std::string& r3, double pct) {
  return report_line(sex, "ANIMAL", damcode, tag, code, anc, dam, r2, r3, 90, pct, 0, 0, 0).substr(0, 114) + "\n";
}

// Daughter search family. Rows: 1 MGS, then the daughters, then SIRE, an optional
// recorded dam REC (a daughter of the MGS too), ANIMAL.
struct Daughter {
  std::string id, date;
  int shared;  // -1: no haplotypes
};

struct DaughterFamily {
  MiniSearch h{kN, kN + 1};
  int32_t rec = 0, animal = 0;

  // recdam: -1 none, else REC's haplotypes: 0 none, 1 typed, 2 imputed only.
  DaughterFamily(const std::vector<Daughter>& ds, int recdam) {
    h.add('M', 0, 0, "19800101", "MGS");
    h.haps(1, unique(1), unique(1));
    for (const auto& d : ds) {
      const int32_t r = h.add('F', 1, 0, d.date, d.id);
      if (d.shared >= 0) maternal(h, r, d.shared);
    }
    const int32_t sire = h.add('M', 0, 0, "19900101", "SIRE");
    h.haps(sire, own(100), unique(sire));
    if (recdam >= 0) {
      rec = h.add('F', 1, 0, "19930101", "REC");
      if (recdam > 0) h.haps(rec, carrying(kN, 2, 200, 4000), unique(rec), recdam == 1 ? 1 : 0);
    }
    animal = h.add('M', sire, rec, "20000101", "ANIMAL");
    h.haps(animal, own(100), own(200));
    h.build();
  }
};

// The search state after an accepted sire.
void sire_accepted(MiniSearch& s) {
  s.a.verdict.sirestatus = 1;
  s.a.verdict.kind = tav::Kind::kMgs;
}

}  // namespace

TEST(DamSearch, DaughtersOfTheMgs) {
  struct Case {
    const char* name;
    std::vector<Daughter> ds;
    std::string dam;  // the daughter found, "" for none
    double pct;
  } cases[] = {
      // His only daughter is the last member of his list: she is examined.
      {"only daughter", {{"D1", "19900101", 9}}, "D1", 90},
      {"exactly 80", {{"D1", "19900101", 8}}, "", 0},
      // Highest row first; the first above 80 ends the search.
      {"first wins", {{"D1", "19900101", 10}, {"D2", "19920101", 9}}, "D2", 90},
      {"later better", {{"D1", "19900101", 9}, {"D2", "19920101", 8}}, "D1", 90},
      // Born the same day as the animal: not examined; without haplotypes: passed over.
      {"same day", {{"D1", "19900101", 9}, {"D2", "20000101", 10}}, "D1", 90},
      {"same day only", {{"D2", "20000101", 10}}, "", 0},
      {"no haplotypes", {{"D1", "19900101", 10}, {"D2", "19920101", -1}}, "D1", 100},
  };
  for (const auto& cs : cases) {
    DaughterFamily f(cs.ds, -1);
    MiniSearch& s = f.h;
    s.past_scan(f.animal);
    sire_accepted(s);
    tav::Ctx c = s.ctx();
    tav::dam_search(c, 1);  // the MGS added by the grandsire scan
    if (cs.dam.empty()) {
      EXPECT_EQ(s.out.extra, "") << cs.name;
      EXPECT_EQ(s.out.con, "") << cs.name;
      continue;
    }
    EXPECT_EQ(s.out.extra, dam_line('M', " 0", " DAM3 ", "ADD ", kUnk, cs.dam, cs.pct)) << cs.name;
    EXPECT_EQ(s.out.con, dam_console('M', " 0", " DAM3 ", "ADD ", kUnk, cs.dam, "MGS", kUnk, cs.pct)) << cs.name;
    EXPECT_EQ(s.out.best, "") << cs.name;
  }
}

TEST(DamSearch, RecordedDamCodes) {
  // REC, the recorded dam, is the MGS's highest daughter; D1 (90 %) is found.
  struct Case {
    const char* name;
    int recdam;
    bool rejected;
    const char* damcode;
    const char* code;
  } cases[] = {
      // Without haplotypes: neither accepted nor rejected; her sire is the MGS.
      {"no haplotypes", 0, false, " P", "SUB "},
      // Rejected with typed haplotypes (she shares 2 of 10: 20 %, below 80).
      {"rejected typed", 1, true, " G", "FIX "},
      // Rejected, haplotypes from imputation only.
      {"rejected imputed", 2, true, " P", "SUB "},
  };
  for (const auto& cs : cases) {
    DaughterFamily f({{"D1", "19900101", 9}}, cs.recdam);
    MiniSearch& s = f.h;
    s.past_scan(f.animal);
    sire_accepted(s);
    if (cs.rejected) s.reject_dam();
    // MGS' for the dam without haplotypes; the added MGS after a rejection.
    const int32_t m = cs.rejected ? 1 : s.a.primed.mgs;
    ASSERT_EQ(m, 1);
    tav::Ctx c = s.ctx();
    tav::dam_search(c, m);
    EXPECT_EQ(s.out.extra, dam_line('M', cs.damcode, " DAM3 ", cs.code, "REC", "D1", 90)) << cs.name;
    EXPECT_EQ(s.out.con, dam_console('M', cs.damcode, " DAM3 ", cs.code, "REC", "D1", "MGS", kUnk, 90)) << cs.name;
  }
}

TEST(DamSearch, RejectedDamFoundAgain) {
  // The dam check scores segments once each on the animal's own base; the dam count
  // counts equal numbers on the dam's base. Segments 1-2: animal (x, x), dam (x, x),
  // sire elsewhere; 3-4: animal (x, y), sire carries y, dam (x, x); 5-10: sire
  // carries y, dam shares nothing (x = 10 + s, y = 50 + s).
  //   sire check: 8 / (2 + 10) = 66.7 %, accepted;  dam check: 4 / 12 = 33.3 %, rejected;
  //   dam count: 2 * 4 + 2 * 2 = 12 on 4 + 10: 85.7 %, above 80.
  MiniSearch h(kN, kN + 1);
  h.add('M', 0, 0, "19800101", "MGS");
  const int32_t dam = h.add('F', 1, 0, "19900101", "DAM");
  const int32_t sire = h.add('M', 0, 0, "19900101", "SIRE");
  const int32_t animal = h.add('M', sire, dam, "20000101", "ANIMAL");
  std::vector<int32_t> a1(kN), a2(kN), s1(kN), s2(kN), d1(kN), d2(kN);
  for (int32_t s = 1; s <= kN; ++s) {
    const size_t i = static_cast<size_t>(s - 1);
    a1[i] = 10 + s;
    a2[i] = s <= 2 ? 10 + s : 50 + s;
    s1[i] = s <= 2 ? 900 + s : 50 + s;
    s2[i] = 950 + s;
    d1[i] = d2[i] = s <= 4 ? 10 + s : 700 + s;
    if (s > 4) d2[i] = 800 + s;
  }
  h.haps(1, carrying(kN, kN, 10, 0), unique(1));
  h.haps(dam, d1, d2);
  h.haps(sire, s1, s2);
  h.haps(animal, a1, a2);
  h.build();

  MiniSearch& s = h;
  s.past_scan(animal);
  const float base = s.a.self.matchbase;
  EXPECT_GE(100.0f * static_cast<float>(tav::scoreparent(h.st, s.w, s.a.self.gi, h.st.genoidx(sire), false, kN)) / base, 60.0f);
  EXPECT_LT(100.0f * static_cast<float>(tav::scoreparent(h.st, s.w, s.a.self.gi, h.st.genoidx(dam), false, kN)) / base, 40.0f);
  sire_accepted(s);
  s.reject_dam();
  tav::Ctx c = s.ctx();
  tav::dam_search(c, 1);
  EXPECT_EQ(s.out.extra, dam_line('M', " P", " DAM3 ", "FIX ", "DAM", "DAM", 85.7));
  EXPECT_EQ(s.out.con, dam_console('M', " P", " DAM3 ", "FIX ", "DAM", "DAM", "MGS", kUnk, 85.7));
}

TEST(DamSearch, NothingToSearch) {
  DaughterFamily f({{"D1", "19900101", 10}}, -1);
  // The dam accepted.
  {
    MiniSearch& s = f.h;
    s.past_scan(f.animal);
    s.a.verdict.damstatus = 1;
    tav::Ctx c = s.ctx();
    tav::dam_search(c, 1);
    EXPECT_EQ(s.out.extra + s.out.con, "");
  }
  // An MGS whose daughters are known only from the population pedigree, or who has none.
  MiniSearch h(kN, kN + 1);
  const int32_t mgs = h.add('M', 0, 0, "19800101", "MGS");
  const int32_t other = h.add('M', 0, 0, "19800101", "OTHER");
  const int32_t animal = h.add('F', 0, 0, "20000101", "ANIMAL");
  h.haps(animal, own(100), own(200));
  h.animal(mgs).outside = 3;
  h.build();
  for (int32_t m : {mgs, other}) {
    MiniSearch& s = h;
    s.past_scan(animal);
    tav::Ctx c = s.ctx();
    tav::dam_search(c, m);
    EXPECT_EQ(s.out.extra + s.out.con, "");
    EXPECT_EQ(s.a.verdict.code, tav::Code::kOk);
  }
}

namespace {

// Female search family. Rows: 1 FS (sire of the females, no haplotypes), 2 F1 (90 %),
// 3 F2 (100 %), 4 TS (typed sire), 5 F3 (by TS, 100 %), 6 F4 (born after the limit,
// 100 %), 7 F5 (born on the limit, 9 of 10 with one homozygous segment: 9 / 11),
// 8 F6 (80 %), 9 SIRE, 10 REC (recorded dam, optional), then ANIMAL (born 20000101).
struct FemaleFamily {
  MiniSearch h{kN, kN + 1};
  int32_t rec = 0, animal = 0;

  // recdam: -1 none, 0 without haplotypes, 1 typed.
  explicit FemaleFamily(int recdam) {
    h.add('M', 0, 0, "19800101", "FS");
    maternal(h, h.add('F', 1, 0, "19950101", "F1"), 9);
    maternal(h, h.add('F', 1, 0, "19950101", "F2"), 10);
    h.add('M', 0, 0, "19800101", "TS");
    h.haps(4, unique(4), unique(4));
    maternal(h, h.add('F', 4, 0, "19950101", "F3"), 10);
    maternal(h, h.add('F', 1, 0, "19990102", "F4"), 10);
    const int32_t f5 = h.add('F', 1, 0, "19990101", "F5");
    std::vector<int32_t> f5a = carrying(kN, 9, 200, 3000), f5b = unique(f5);
    f5b[9] = f5a[9];
    h.haps(f5, f5a, f5b);
    maternal(h, h.add('F', 1, 0, "19950101", "F6"), 8);
    const int32_t sire = h.add('M', 0, 0, "19900101", "SIRE");
    h.haps(sire, own(100), unique(sire));
    if (recdam >= 0) {
      rec = h.add('F', 0, 0, "19930101", "REC");
      if (recdam > 0) h.haps(rec, carrying(kN, 2, 200, 4000), unique(rec));
    }
    animal = h.add('F', sire, rec, "20000101", "ANIMAL");
    h.haps(animal, own(100), own(200));
    h.build();
  }
};

}  // namespace

TEST(DamSearch, FemalesAboveEighty) {
  struct Case {
    const char* name;
    int recdam;
    bool rejected;
    const char* damcode;
    const char* code;
    const char* repanc;  // the working dam
    const char* conanc;  // the dam recorded in the pedigree
  } cases[] = {
      {"no dam", -1, false, " 0", "ADD ", "", ""},
      {"dam without haplotypes", 0, false, " P", "SUG ", "REC", "REC"},
      {"rejected dam", 1, true, " G", "FIX ", "", "REC"},
  };
  for (const auto& cs : cases) {
    FemaleFamily f(cs.recdam);
    MiniSearch& s = f.h;
    s.past_scan(f.animal);
    sire_accepted(s);
    if (cs.rejected) s.reject_dam();
    ASSERT_EQ(s.a.primed.mgs, -1);
    tav::Ctx c = s.ctx();
    tav::dam_search(c, s.a.primed.mgs);
    const std::string ra = *cs.repanc ? cs.repanc : kUnk, ca = *cs.conanc ? cs.conanc : kUnk;
    // F1, F2 and F5 in row order; F3 (sire typed), F4 (too young), F6 (80.0) not.
    std::string extra, con;
    for (auto [id, pct] : {std::pair<std::string, double>{"F1", 90}, {"F2", 100}, {"F5", 81.8}}) {
      extra += dam_line('F', cs.damcode, " DAM4 ", cs.code, ra, id, pct);
      con += dam_console('F', cs.damcode, " DAM4 ", cs.code, ca, id, kUnk, kUnk, pct);
    }
    EXPECT_EQ(s.out.extra, extra) << cs.name;
    EXPECT_EQ(s.out.con, con) << cs.name;
    EXPECT_EQ(std::string(s.a.limit.birthvec, 8), "19990101");
  }
}

TEST(DamSearch, ClonesInTheFemaleSearch) {
  // Sire unknown: nothing is cleared, both haplotypes take part (count up to 2 per
  // segment here, base 0 + 10). K1 carries both of the animal's haplotypes: 20 / 10,
  // 100 on the 50 scale. K2 carries the second on 9 segments: 45 and 90, but her
  // unknown sire equals the working sire. K3 shares 7: 35. K4 both on 8: 80.0 exactly.
  for (bool listed : {false, true}) {
    MiniSearch h(kN, kN + 1);
    h.add('F', 0, 0, "19950101", "K1");
    h.haps(1, own(100), own(200));
    h.add('F', 0, 0, "19950101", "K2");
    h.haps(2, carrying(kN, 9, 200, 3000), unique(2));
    h.add('F', 0, 0, "19950101", "K3");
    h.haps(3, carrying(kN, 7, 200, 3000), unique(3));
    h.add('F', 0, 0, "19950101", "K4");
    h.haps(4, carrying(kN, 8, 100, 3000), carrying(kN, 8, 200, 4000));
    const int32_t animal = h.add('F', 0, 0, "20000101", "ANIMAL");
    h.haps(animal, own(100), own(200));
    if (listed) {
      h.animal(animal).clone = -1;
      h.animal(3).clone = animal;
      h.animal(4).clone = animal;
    }
    h.build();
    MiniSearch& s = h;
    s.past_scan(animal);
    tav::Ctx c = s.ctx();
    tav::dam_search(c, -1);
    auto clon = [](const char* code, const char* id, double pct) {
      return report_line('F', "ANIMAL", " 0", " CLON ", code, id, kUnk, kUnk, kUnk, 100, pct, 0, 0, 0) + "\n";
    };
    if (!listed) {
      EXPECT_EQ(s.out.extra, clon("ADD ", "K1", 100));
    } else {
      EXPECT_EQ(s.out.extra, clon("OK  ", "K1", 100) + clon("DEL ", "K3", 35) + clon("OK  ", "K4", 80));
    }
    EXPECT_EQ(s.out.con, "");
  }
}

TEST(DamSearch, ExampleTraces) {
  FemaleFamily f(-1);
  f.h.animal(f.animal).id = "AYUSA000071350542";
  f.h.build();
  MiniSearch& s = f.h;
  s.past_scan(f.animal);
  sire_accepted(s);
  tav::Ctx c = s.ctx();
  tav::dam_search(c, -1);
  const auto lines = lines_of(s.out.con);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], " Example AYUSA000071350542   searching for dam");
  // F1: the count trace, the fixed-column trace, then the found dam's console copy.
  EXPECT_EQ(lines[1], " Example AYUSA000071350542 " + id17("F1") + " " + "       90.0000");
  const std::string f1 = report_line('F', "AYUSA000071350542", " 0", " DAM4 ", "ADD ", kUnk, "F1", kUnk, kUnk,
                                     90, 90, 0, 0, 0).substr(0, 114);
  EXPECT_EQ(lines[2], f1);
  EXPECT_EQ(lines[3], f1);
  // One count trace per examined candidate: F1, F2, F5 and F6 only.
  std::string examined;
  for (const auto& l : lines) {
    if (l.rfind(" Example AYUSA000071350542 F", 0) == 0) examined += l.substr(27, 2);
  }
  EXPECT_EQ(examined, "F1F2F5F6");
}

TEST(DamSearch, MgsAlsoRecordedAsADam) {
  // The pedigree names the MGS as the dam of D2. His female list runs D3, D2, D1;
  // from D2 it goes on through her dam link. Her sire link would lead into OTHER's
  // list, to Y (a perfect match that is no daughter of the MGS).
  MiniSearch h(kN, kN + 1);
  const int32_t mgs = h.add('M', 0, 0, "19800101", "MGS");
  const int32_t other = h.add('M', 0, 0, "19800101", "OTHER");
  maternal(h, h.add('F', other, 0, "19880101", "Y"), 10);
  maternal(h, h.add('F', mgs, 0, "19900101", "D1"), 9);
  maternal(h, h.add('F', other, mgs, "19910101", "D2"), 2);
  maternal(h, h.add('F', mgs, 0, "19920101", "D3"), 3);
  const int32_t sire = h.add('M', 0, 0, "19900101", "SIRE");
  h.haps(sire, own(100), unique(sire));
  const int32_t animal = h.add('M', sire, 0, "20000101", "ANIMAL");
  h.haps(animal, own(100), own(200));
  h.build();
  MiniSearch& s = h;
  s.past_scan(animal);
  sire_accepted(s);
  tav::Ctx c = s.ctx();
  tav::dam_search(c, mgs);
  EXPECT_EQ(s.out.extra, dam_line('M', " 0", " DAM3 ", "ADD ", kUnk, "D1", 90));
}
