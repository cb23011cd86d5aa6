// Full sibs and clones through the dam and through the sire, on an in-memory store.
//
// Every fixture has 100 autosomal segments; the animal carries 1 and 2 on each.
// A sib carrying 1 and 2 on j segments (8 and 9 elsewhere) scores 2 j, so with a
// base of 100 its percentage is 50 * 2j / 100 = j exactly.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e.h"
#include "minisearch.h"
#include "search/report.h"
#include "search/state.h"

using namespace tavtest;

namespace {

constexpr int kSegs = 100;

void sib_haps(MiniSearch& m, int32_t row, int j, int xhomo = 0) {
  // xhomo extra X-specific segments on which the sib is homozygous (7/7).
  std::vector<int32_t> h1 = hap_of(kSegs, j, 1, 8), h2 = hap_of(kSegs, j, 2, 9);
  h1.resize(static_cast<size_t>(kSegs + xhomo), 7);
  h2.resize(static_cast<size_t>(kSegs + xhomo), 7);
  m.haps(row, h1, h2);
}

// Pads every shorter pair of haplotypes (with non-homozygous numbers) to `segs`
// segments.
void pad(MiniSearch& m, int32_t rows, int segs) {
  for (int32_t r = 1; r <= rows; ++r) {
    MiniAnimal& an = m.animal(r);
    if (an.h1.empty()) continue;
    an.h1.resize(std::max(an.h1.size(), static_cast<size_t>(segs)), 5);
    an.h2.resize(std::max(an.h2.size(), static_cast<size_t>(segs)), 6);
  }
}

std::string sibline(const std::string& pct, const std::string& animal, const std::string& sib) {
  return pct + "% sib haplotypes matched for " + id17(animal) + "  " + id17(sib) + "   FULL SIBS\n";
}

std::string extra_line(const std::string& damcode, const std::string& tag, const std::string& code,
                       const std::string& sib, double expected, double pct) {
  return report_line('M', "CALF", damcode, tag, code, sib, kUnk, kUnk, kUnk, expected, pct, 0, 0, 0) +
         "\n";
}

}  // namespace

// Dam 1 and sire 2; progeny of the dam in row order: OLDSIB (the last member of the
// male list), a daughter (other class), CALF. The dam carries the animal's 2
// everywhere and the sire its 1, so both are accepted.
TEST(SibsThroughDam, OldestSibAndClassesAndCodes) {
  struct Case {
    const char* what;
    int j;
    int clone_calf, clone_sib;
    bool sire_typed;  // sire with haplotypes: every parent of both animals is typed
    int sib_typed, sib_sire;  // sib_sire: row 2 (SIRE) or 3 (SIRE3)
    std::string con, extra;
  } cases[] = {
      {"full sib", 60, 0, 0, false, 1, 2, sibline("   60.00", "CALF", "OLDSIB"),
       extra_line(" G", " FSIB ", "OK  ", "OLDSIB", 50.0, 60.0)},
      {"full sib, all parents typed", 60, 0, 0, true, 1, 2, sibline("   60.00", "CALF", "OLDSIB"), ""},
      {"40 is no full sib", 40, 0, 0, false, 1, 2, sibline("   40.00", "CALF", "OLDSIB"), ""},
      {"41 is", 41, 0, 0, false, 1, 2, sibline("   41.00", "CALF", "OLDSIB"),
       extra_line(" G", " FSIB ", "OK  ", "OLDSIB", 50.0, 41.0)},
      {"clone not listed", 81, 0, 0, true, 1, 2, sibline("   81.00", "CALF", "OLDSIB"),
       extra_line(" G", " CLON ", "ADD ", "OLDSIB", 100.0, 81.0)},
      {"clone, animal listed", 81, 4, 0, true, 1, 2, sibline("   81.00", "CALF", "OLDSIB"),
       extra_line(" G", " CLON ", "OK  ", "OLDSIB", 100.0, 81.0)},
      {"80 not listed: full sib", 80, 0, 0, false, 1, 2, sibline("   80.00", "CALF", "OLDSIB"),
       extra_line(" G", " FSIB ", "OK  ", "OLDSIB", 50.0, 80.0)},
      {"80 both listed", 80, -1, 4, true, 1, 2, sibline("   80.00", "CALF", "OLDSIB"),
       extra_line(" G", " CLON ", "OK  ", "OLDSIB", 100.0, 80.0)},
      {"35 both listed", 35, 4, -1, true, 1, 2, sibline("   35.00", "CALF", "OLDSIB"),
       extra_line(" G", " CLON ", "DEL ", "OLDSIB", 100.0, 35.0)},
      {"35 sib listed only", 35, 0, 4, false, 1, 2, sibline("   35.00", "CALF", "OLDSIB"), ""},
      {"imputed sib", 100, 0, 0, false, 0, 2, "", ""},
      {"negative code counts as typed", 60, 0, 0, false, -56, 2, sibline("   60.00", "CALF", "OLDSIB"),
       extra_line(" G", " FSIB ", "OK  ", "OLDSIB", 50.0, 60.0)},
      {"other sire", 100, 0, 0, false, 1, 3, "", ""},
  };
  for (const auto& cs : cases) {
    MiniSearch m(kSegs, kSegs + 1);
    const int32_t dam = m.add('F', 0, 0, "1990", "DAM");
    const int32_t sire = m.add('M', 0, 0, "1990", "SIRE");
    m.add('M', 0, 0, "1990", "SIRE3");
    const int32_t sib = m.add('M', cs.sib_sire, dam, "1995", "OLDSIB");
    const int32_t sister = m.add('F', sire, dam, "1996", "SISTER");
    const int32_t calf = m.add('M', sire, dam, "2000", "CALF");
    m.haps(dam, hap_of(kSegs, 0, 0, 2), hap_of(kSegs, 0, 0, 3));
    sib_haps(m, sib, cs.j);
    m.animal(sib).typed = static_cast<int8_t>(cs.sib_typed);
    m.animal(sib).clone = cs.clone_sib;
    sib_haps(m, sister, 100);
    m.haps(calf, hap_of(kSegs, 0, 0, 1), hap_of(kSegs, 0, 0, 2));
    m.animal(calf).clone = cs.clone_calf;
    if (cs.sire_typed) m.haps(sire, hap_of(kSegs, 0, 0, 1), hap_of(kSegs, 0, 0, 4));
    m.build();
    tav::Ctx& c = m.take_up(calf);
    tav::check_dam(c);
    tav::check_sire(c);
    ASSERT_EQ(m.a.verdict.damstatus, 1);
    ASSERT_EQ(m.a.verdict.sirestatus, cs.sire_typed ? 1 : 0);
    tav::sibs_through_dam(c);
    EXPECT_EQ(m.out.con, cs.con) << cs.what;
    EXPECT_EQ(m.out.extra, cs.extra) << cs.what;
  }
}

TEST(SibsThroughDam, EveryMemberInListOrder) {
  // Male list of the dam: CALF (6), SIB5 (5), SIB3 (3), SIB2 (2): all three sibs
  // are examined, highest row first, the animal itself passed over.
  MiniSearch m(kSegs, kSegs + 1);
  const int32_t dam = m.add('F', 0, 0, "1990", "DAM");
  sib_haps(m, m.add('M', 0, dam, "1991", "SIB2"), 50);
  sib_haps(m, m.add('M', 0, dam, "1992", "SIB3"), 90);
  sib_haps(m, m.add('F', 0, dam, "1993", "DAUGHTER"), 100);
  sib_haps(m, m.add('M', 0, dam, "1994", "SIB5"), 10);
  const int32_t calf = m.add('M', 0, dam, "2000", "CALF");
  m.haps(calf, hap_of(kSegs, 0, 0, 1), hap_of(kSegs, 0, 0, 2));
  m.haps(dam, hap_of(kSegs, 0, 0, 2), hap_of(kSegs, 0, 0, 3), 0);
  m.build();
  tav::Ctx& c = m.take_up(calf);
  tav::check_dam(c);
  tav::check_sire(c);
  EXPECT_EQ(m.a.verdict.damcode, tav::DamCode::kI);  // dam imputed only
  tav::sibs_through_dam(c);
  EXPECT_EQ(m.out.con, sibline("   10.00", "CALF", "SIB5") + sibline("   90.00", "CALF", "SIB3") +
                           sibline("   50.00", "CALF", "SIB2"));
  EXPECT_EQ(m.out.extra, extra_line(" I", " CLON ", "ADD ", "SIB3", 100.0, 90.0) +
                             extra_line(" I", " FSIB ", "OK  ", "SIB2", 50.0, 50.0));
  EXPECT_EQ(m.a.verdict.code, tav::Code::kOk);
}

TEST(SibsThroughDam, RejectedSireStillGivesFullSibLines) {
  // The sire has haplotypes but is rejected: the working sire is 0, so not every
  // parent is typed and the full sib is reported.
  MiniSearch m(kSegs, kSegs + 1);
  const int32_t dam = m.add('F', 0, 0, "1990", "DAM");
  const int32_t sire = m.add('M', 0, 0, "1990", "SIRE");
  const int32_t sib = m.add('M', sire, dam, "1995", "OLDSIB");
  const int32_t calf = m.add('M', sire, dam, "2000", "CALF");
  m.haps(dam, hap_of(kSegs, 0, 0, 2), hap_of(kSegs, 0, 0, 3));
  m.haps(sire, hap_of(kSegs, 0, 0, 5), hap_of(kSegs, 0, 0, 6));
  sib_haps(m, sib, 70);
  m.haps(calf, hap_of(kSegs, 0, 0, 1), hap_of(kSegs, 0, 0, 2));
  m.build();
  tav::Ctx& c = m.take_up(calf);
  tav::check_dam(c);
  tav::check_sire(c);
  ASSERT_EQ(m.a.verdict.sirestatus, -1);
  m.out.clear();
  tav::sibs_through_dam(c);
  EXPECT_EQ(m.out.extra, extra_line(" G", " FSIB ", "OK  ", "OLDSIB", 50.0, 70.0));
}

// Sire-side walk. Pedigree: MGS 1, DAM 2 (daughter of MGS), SIRE 3, DAM4 (another
// dam, also daughter of MGS); the sire's sons in row order: OLDSIB (dam 2, the
// last member), HALFSIB (dam 4), CALF (dam 2). The state a great-grandsire step
// leaves is set by hand: working sire, dam' and working MGS.
TEST(SibsThroughSire, SameDamAndGrandsire) {
  struct Case {
    const char* what;
    int j, xhomo;
    bool dam_typed;
    int clone_calf, clone_sib;
    int damp, workmgs, sire;  // rows; -1 for an unknown dam'
    std::string extra;
  } cases[] = {
      {"full sib, dam without haplotypes", 46, 0, false, 0, 0, 2, 1, 3,
       extra_line(" P", " FSIB ", "OK  ", "OLDSIB", 50.0, 46.0)},
      {"45 exactly", 45, 0, false, 0, 0, 2, 1, 3, ""},
      {"dam with haplotypes", 60, 0, true, 0, 0, 2, 1, 3, ""},
      {"clone with a typed dam", 81, 0, true, 0, 0, 2, 1, 3,
       extra_line(" G", " CLON ", "ADD ", "OLDSIB", 100.0, 81.0)},
      {"80 both listed", 80, 0, true, -1, 7, 2, 1, 3,
       extra_line(" G", " CLON ", "OK  ", "OLDSIB", 100.0, 80.0)},
      {"35 both listed", 35, 0, false, 7, -1, 2, 1, 3,
       extra_line(" P", " CLON ", "DEL ", "OLDSIB", 100.0, 35.0)},
      // 120 shared of the sib's own base 20 + 100: 50 * 120 / 120 = 50.0
      {"sib's own base", 60, 20, false, 0, 0, 2, 1, 3,
       extra_line(" P", " FSIB ", "OK  ", "OLDSIB", 50.0, 50.0)},
      {"dam unknown or rejected", 90, 0, false, 0, 0, -1, 1, 3, ""},
      {"added MGS", 90, 0, false, 0, 0, 2, 5, 3, ""},
      {"sire unknown or rejected", 90, 0, false, 0, 0, 2, 1, 0, ""},
  };
  for (const auto& cs : cases) {
    const int segs = kSegs + cs.xhomo;
    MiniSearch m(segs, kSegs + 1);
    const int32_t mgs = m.add('M', 0, 0, "1970", "MGS");
    const int32_t dam = m.add('F', mgs, 0, "1990", "DAM");
    const int32_t sire = m.add('M', 0, 0, "1990", "SIRE");
    const int32_t dam4 = m.add('F', mgs, 0, "1990", "DAM4");
    const int32_t other = m.add('M', 0, 0, "1975", "OTHER");
    const int32_t sib = m.add('M', sire, dam, "1995", "OLDSIB");
    const int32_t half = m.add('M', sire, dam4, "1996", "HALFSIB");
    const int32_t calf = m.add('M', sire, dam, "2000", "CALF");
    m.haps(calf, hap_of(kSegs, 0, 0, 1), hap_of(kSegs, 0, 0, 2));
    m.animal(calf).clone = cs.clone_calf;
    sib_haps(m, sib, cs.j, cs.xhomo);
    m.animal(sib).clone = cs.clone_sib;
    sib_haps(m, half, 100);
    m.haps(mgs, hap_of(kSegs, 0, 0, 2), hap_of(kSegs, 0, 0, 3));
    m.haps(other, hap_of(kSegs, 0, 0, 2), hap_of(kSegs, 0, 0, 3));
    m.haps(sire, hap_of(kSegs, 0, 0, 1), hap_of(kSegs, 0, 0, 3));
    if (cs.dam_typed) m.haps(dam, hap_of(kSegs, 0, 0, 2), hap_of(kSegs, 0, 0, 3));
    pad(m, calf, segs);
    m.build();
    tav::Ctx& c = m.take_up(calf);
    m.a.rec.sire = cs.sire;
    m.a.primed.dam = cs.damp;
    m.a.verdict.workmgs = cs.workmgs;
    tav::sibs_through_sire(c);
    EXPECT_EQ(m.out.extra, cs.extra) << cs.what;
    EXPECT_EQ(m.out.con, "") << cs.what;
  }
}

TEST(SibsThroughSire, ExampleAnimalTrace) {
  MiniSearch m(kSegs, kSegs + 1);
  const int32_t mgs = m.add('M', 0, 0, "1970", "MGS");
  const int32_t dam = m.add('F', mgs, 0, "1990", "DAM");
  const int32_t sire = m.add('M', 0, 0, "1990", "SIRE");
  const int32_t sib = m.add('M', sire, dam, "1995", "OLDSIB");
  const int32_t animal = m.add('M', sire, dam, "2000", "AYUSA000071350542");
  m.haps(animal, hap_of(kSegs, 0, 0, 1), hap_of(kSegs, 0, 0, 2));
  sib_haps(m, sib, 46);
  m.haps(mgs, hap_of(kSegs, 0, 0, 2), hap_of(kSegs, 0, 0, 3));
  m.build();
  tav::Ctx& c = m.take_up(animal);
  m.a.self.example = true;
  m.a.primed.dam = dam;
  m.a.verdict.workmgs = mgs;
  tav::sibs_through_sire(c);
  // 100 * 92 / 100 = 92.0, a free-form real (14 columns, 4 decimals).
  EXPECT_EQ(m.out.con,
            " Example AYUSA000071350542 " + id17("OLDSIB") + " " + std::string(7, ' ') + "92.0000\n");
  EXPECT_EQ(m.out.extra, report_line('M', "AYUSA000071350542", " P", " FSIB ", "OK  ", "OLDSIB", kUnk, kUnk,
                                     kUnk, 50.0, 46.0, 0, 0, 0) +
                             "\n");
}
