// The real binary on one small population that writes every tag of the reports.
// Both report files are compared whole, line by line in genotyped-index order
// (one thread), against lines worked out by hand.
//
// 20 autosomal segments (n = 20) and five X-specific ones (21-25). A haplotype
// written "b" carries b * 100 + s on segment s; "b 1-10, c 11-20" takes b on
// segments 1-10 and c on 11-20. Every animal carries 9000 + s on both haplotypes of
// the X-specific segments when male and 9000 + s / 9100 + s when female: every
// animal would share them, so a count that wrongly took them in would show. Males
// are thus homozygous on 5 segments (base 5 + 20 = 25: 4.0 per segment on the
// parent scale) and females on none (base 20: 5.0 per segment). No autosomal
// segment is homozygous. The segment scale is 5.0 per segment for everyone.
//
// Three families, each in its own century, isolate the scans from one another: a
// family stands in the pedigree before every older one, so the rows below an animal
// are its own family's and younger families', whose animals never pass a birth-date
// limit. Founders of a family share one birth date, so they have no candidates and
// write nothing; every other genotyped animal is worked out below.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "e2e.h"
#include "popdir.h"

using namespace tavtest;

namespace {

constexpr int kAuto = 20;
constexpr int kSegs = 25;

struct Piece {
  int from, to, base;
};

std::vector<int> hap(std::initializer_list<Piece> pieces, int xbase) {
  std::vector<int> v(kSegs, 0);
  for (const Piece& p : pieces) {
    for (int s = p.from; s <= p.to; ++s) v[static_cast<size_t>(s - 1)] = p.base * 100 + s;
  }
  for (int s = kAuto + 1; s <= kSegs; ++s) v[static_cast<size_t>(s - 1)] = xbase * 100 + s;
  return v;
}

void geno(PopAnimal& a, std::initializer_list<Piece> h1, std::initializer_list<Piece> h2) {
  a.h1 = hap(h1, 90);
  a.h2 = hap(h2, a.sex == 'F' ? 91 : 90);
}

const std::string kHeader =
    "sex animal        dam anc match ancestor         1st_related       2nd_related       3rd_related"
    "     expected  anc   1st   2nd   3rd\n";

std::string line(char sex, const std::string& id, const std::string& damcode, const std::string& tag,
                 const std::string& code, const std::string& anc, const std::string& r1, const std::string& r2,
                 const std::string& r3, double e, double a, double p1, double p2, double p3) {
  return report_line(sex, id, damcode, tag, code, anc, r1, r2, r3, e, a, p1, p2, p3) + "\n";
}

std::string verdict(char sex, const std::string& id, const std::string& rel, const std::string& msg,
                    const std::string& pct, const std::string& expected) {
  return std::string(1, sex) + " " + id17(id) + " " + id17(rel) + msg + pct + expected + "\n";
}

std::string sibline(const std::string& pct, const std::string& animal, const std::string& sib) {
  return pct + "% sib haplotypes matched for " + id17(animal) + "  " + id17(sib) + "   FULL SIBS\n";
}

Pop population() {
  Pop p;
  p.segs = kSegs;
  p.xseg = kAuto + 1;

  // Family A (2000s): full sibs and clones through an accepted dam, and the sire
  // found for each. AS (11, 12) has progeny only in ../pedigrees.txt; AD (13, 14).
  // AD's daughters in row order: A0 (no haplotypes: passed over by every walk), AF1
  // (11 1-15 / 12 16-20, 13 1-10 / 14 11-20), AF2 and AF3 (both 11, 14). No sire is
  // recorded for them.
  geno(p.add('M', 101, 0, 0, "20000101", "AS"), {{1, 20, 11}}, {{1, 20, 12}});
  geno(p.add('F', 102, 0, 0, "20000101", "AD"), {{1, 20, 13}}, {{1, 20, 14}});
  p.add('F', 103, 0, 102, "20050101", "A0");
  geno(p.add('F', 104, 0, 102, "20050101", "AF1"), {{1, 15, 11}, {16, 20, 12}}, {{1, 10, 13}, {11, 20, 14}});
  geno(p.add('F', 105, 0, 102, "20050101", "AF2"), {{1, 20, 11}}, {{1, 20, 14}});
  geno(p.add('F', 106, 0, 102, "20050101", "AF3"), {{1, 20, 11}}, {{1, 20, 14}});

  // Family B (1900s): a rejected dam, the MGS and the MGGS found by the scans, and
  // the true dam found among the MGS's daughters. BGS (21, 22) has recorded parents
  // without haplotypes; BM (23, 24); BGD (21, 25) is BGS's daughter; BX (no
  // haplotypes) and BD2 (23, 21 1-15 / 25 16-20) are BM's daughters, BD2 out of
  // BGD; BD (26 1-5 / 27 6-20, 28) is the recorded dam, BS (26, 29) the sire of BC
  // (26, 23 1-10 / 21 11-15 / 25 16-20).
  p.add('M', 201, 0, 0, "19000101", "BGSS");
  p.add('F', 202, 0, 0, "19000101", "BGSD");
  geno(p.add('M', 203, 201, 202, "19050101", "BGS"), {{1, 20, 21}}, {{1, 20, 22}});
  geno(p.add('M', 204, 0, 0, "19050101", "BM"), {{1, 20, 23}}, {{1, 20, 24}});
  geno(p.add('F', 205, 203, 0, "19100101", "BGD"), {{1, 20, 21}}, {{1, 20, 25}});
  p.add('F', 206, 204, 0, "19140101", "BX");
  geno(p.add('F', 207, 204, 205, "19150101", "BD2"), {{1, 20, 23}}, {{1, 15, 21}, {16, 20, 25}});
  geno(p.add('F', 208, 0, 0, "19150101", "BD"), {{1, 5, 26}, {6, 20, 27}}, {{1, 20, 28}});
  geno(p.add('M', 209, 0, 0, "19150101", "BS"), {{1, 20, 26}}, {{1, 20, 29}});
  geno(p.add('M', 210, 209, 208, "19200101", "BC"), {{1, 20, 26}}, {{1, 10, 23}, {11, 15, 21}, {16, 20, 25}});

  // Family C (1800s): a sire without haplotypes, so the paternal grandsire is
  // searched for, and no dam, so every suitable female is tried. CPGS (41, 42) is
  // the sire's sire; CU (43, 44) has progeny only in ../pedigrees.txt; CD (45, 46)
  // and CF (45 1-16 / 48 17-20, 49) are founder females; CS has no haplotypes;
  // CC is (41 1-10 / 43 11-16 / 47 17-20, 45).
  geno(p.add('M', 301, 0, 0, "18000101", "CPGS"), {{1, 20, 41}}, {{1, 20, 42}});
  geno(p.add('M', 302, 0, 0, "18000101", "CU"), {{1, 20, 43}}, {{1, 20, 44}});
  geno(p.add('F', 303, 0, 0, "18000101", "CD"), {{1, 20, 45}}, {{1, 20, 46}});
  geno(p.add('F', 304, 0, 0, "18000101", "CF"), {{1, 16, 45}, {17, 20, 48}}, {{1, 20, 49}});
  p.add('M', 305, 301, 0, "18050101", "CS");
  geno(p.add('F', 306, 305, 0, "18100101", "CC"), {{1, 10, 41}, {11, 16, 43}, {17, 20, 47}}, {{1, 20, 45}});

  p.population = "M 9101 101 0\nM 9302 302 0\n";
  return p;
}

}  // namespace

TEST(EndToEndAllTags, EveryTagOnce) {
  WorkDir d("alltags");
  population().write(d);
  const RunResult r = d.run("1");
  ASSERT_EQ(r.status, 0) << r.out;

  // --- bestmatchesEXTRA ---------------------------------------------------------
  // AF1, AF2, AF3 (females, base 20). Dam check against AD: the maternal number is
  // in AD's pair on all 20 segments, 100.0: accepted (" G"). No sire: the walk of
  // AD's daughters (AF3, AF2, AF1, A0) runs, same recorded sire (none).
  //   sib counts (per segment, each own number against the sib's pair):
  //   AF1-AF2/AF3: 1-10 (11,13)~(11,14) 1; 11-15 (11,14)~(11,14) 2; 16-20
  //                (12,14)~(11,14) 1: 10 + 10 + 5 = 25, 50 * 25 / 20 = 62.5:
  //                above 40, no clone; the sire is unknown, so " FSIB ".
  //   AF2-AF3:     2 on every segment, 40, 50 * 40 / 20 = 100.0 > 80, neither in
  //                clone.keys: " CLON " with "ADD ".
  // Then the sire search (dam's sire unknown): the one candidate born by 20040101
  // is AS, whose pair holds every paternal number: 20, 100 * 20 / 20 = 100.0 >= 80,
  // none recorded: "ADD ", ancestor unknown, AS first and the other slots empty.
  // With the dam accepted, the dam search ends each of them.
  const auto sire_add = [](const std::string& id) {
    return line('F', id, " G", " SIRE ", "ADD ", kUnk, "AS", kUnk, kUnk, 90, 0, 100, 0, 0);
  };
  const auto sib = [](const std::string& id, const std::string& tag, const std::string& code,
                      const std::string& other, double e, double pct) {
    return line('F', id, " G", tag, code, other, kUnk, kUnk, kUnk, e, pct, 0, 0, 0);
  };
  std::string extra = kHeader;
  extra += sib("AF1", " FSIB ", "OK  ", "AF3", 50, 62.5) + sib("AF1", " FSIB ", "OK  ", "AF2", 50, 62.5) +
           sire_add("AF1");
  extra += sib("AF2", " CLON ", "ADD ", "AF3", 100, 100) + sib("AF2", " FSIB ", "OK  ", "AF1", 50, 62.5) +
           sire_add("AF2");
  extra += sib("AF3", " CLON ", "ADD ", "AF2", 100, 100) + sib("AF3", " FSIB ", "OK  ", "AF1", 50, 62.5) +
           sire_add("AF3");
  // BC (male, base 25). Dam check against BD: its paternal 26 is in BD's pair on
  // 1-5 only: 5, 100 * 5 / 25 = 20.0 < 40: " DAM1 ", " G", "DEL ", and the dam is
  // dropped. Sire BS holds 26 everywhere: 100 * 20 / 25 = 80.0 >= 60, accepted and
  // the paternal side cleared. The dam search (below the bestmatches part) takes
  // BM's daughters: BD2 (BX, without haplotypes, is passed over), born 19150101 <
  // 19200101; the
  // maternal working numbers (23 1-10, 21 11-15, 25 16-20) each occur once in BD2's
  // pair: 20 on her base 0 + 20, 100.0 > 80. The recorded dam BD is not BD2 and is
  // typed: " G", "FIX ".
  extra += line('M', "BC", " G", " DAM1 ", "DEL ", "BD", kUnk, kUnk, kUnk, 90, 20, 0, 0, 0);
  extra += line('M', "BC", " G", " DAM3 ", "FIX ", "BD", "BD2", kUnk, kUnk, 90, 0, 100, 0, 0);
  // CC (female, base 20). No dam (" 0"); the sire CS has no haplotypes: PGS search,
  // code " P  " as CPGS is recorded. Limit 18070101; no sire side is cleared.
  //   CPGS: paternal 41 on 1-10: 10 (and the recorded ancestor's count);
  //   CU:   paternal 43 on 11-16: 6 (neither is a son of CS or CPGS).
  // Best (CPGS 10, CU 6, empty). CPGS first: " 1  "; 10 >= 0.25 * 20; pct1 =
  // 100 * 10 / 20 = 50.0 < 80: " PGS  " with 45.0, 50.0, 50.0, 30.0, 0.0.
  // Female search (limit 18090101, no MGS): CD holds the maternal 45 on all 20
  // segments: 20; base 20; 50-scale 50.0 (no clone), 100-scale 100.0 > 80, her sire
  // unknown differs from CS: " DAM4 ", "ADD " (no dam recorded). CF holds 45 on
  // 1-16: 16, 100-scale exactly 80.0, not above: no line.
  extra += line('F', "CC", " 0", " PGS  ", " 1  ", "CPGS", "CPGS", "CU", kUnk, 45, 50, 50, 30, 0);
  extra += line('F', "CC", " 0", " DAM4 ", "ADD ", kUnk, "CD", kUnk, kUnk, 90, 0, 100, 0, 0);
  EXPECT_EQ(d.read("bestmatchesEXTRA"), extra);

  // --- bestmatches --------------------------------------------------------------
  // BGD (female, base 20, no dam: " 0"). Sire BGS holds 21 everywhere: accepted,
  // paternal side cleared; no MGS: scan by 19070101. BGS and BM, in row order,
  // both score 0 against 25: each in turn takes the third slot, BM last. No MGS and
  // no clear winner (0 < 0.35 * 20): " 0  " with 0.0 throughout.
  std::string best = kHeader;
  best += line('F', "BGD", " 0", " MGS  ", " 0  ", kUnk, kUnk, kUnk, "BM", 45, 0, 0, 0, 0);
  // BC, searchkind "MGS " (sire accepted), no MGS (the dam was dropped): scan by
  // 19170101 of the maternal working numbers (23 1-10, 21 11-15, 25 16-20):
  //   BGS (21, 22): 11-15, 5;  BM (23, 24): 1-10, 10;  BS (26, 29): 0.
  // Ranked (BM 10, BGS 5, BS 0). 10 >= 7 and 10 > 1.15 * 5: "ADD ", 50.0, 25.0,
  // 0.0. BM's sides (2 on 1-10) are cleared and BM, typed, is the working MGS.
  best += line('M', "BC", " G", " MGS  ", "ADD ", kUnk, "BM", "BGS", "BS", 45, 0, 50, 25, 0);
  // Great-grandsire step: the dam was dropped, so the MGD, MGGS and MGGD are 0
  // (" 0") and only males with both parents recorded are candidates; the limit is
  // BC's own date less 5 years, 19150101. BGS alone: 21 on 11-15, 5. No MGGS
  // recorded; 5 >= 0.15 * 20 and 5 > 1.15 * 0: "ADD ", 25.0.
  best += line('M', "BC", " 0", " MGGS ", "ADD ", kUnk, "BGS", kUnk, kUnk, 20, 0, 25, 0, 0);
  EXPECT_EQ(d.read("bestmatches"), best);

  // --- standard output ----------------------------------------------------------
  // Sib lines of family A, in walk order, 50 * count / 20 with two decimals.
  const std::string sibs = sibline("   62.50", "AF1", "AF3") + sibline("   62.50", "AF1", "AF2") +
                           sibline("  100.00", "AF2", "AF3") + sibline("   62.50", "AF2", "AF1") +
                           sibline("  100.00", "AF3", "AF2") + sibline("   62.50", "AF3", "AF1");
  std::string got_sibs;
  for (const auto& l : lines_of(r.out)) {
    if (l.find("% sib haplotypes matched for ") != std::string::npos) got_sibs += l + "\n";
  }
  EXPECT_EQ(got_sibs, sibs);
  // BC's console group: the dam verdict and its empty line; the MGS verdicts, birth
  // years (animal, recorded dam, BM) and the empty line of the MGS finish; the MGGS
  // verdict, birth years (animal, recorded dam, BGS) and closing empty line; the
  // console copy of the dam found, with BD2's parents BM and BGD.
  const std::string bc =
      verdict('M', "BC", "BD", " DAM1 match only ", "  20.0", "%,  90% expected") + "\n" +
      verdict('M', "BC", "BM", " MGS  match found", "  50.0", "%,  45% expected") +
      verdict('M', "BC", "BGS", " MGS  match 2nd  ", "  25.0", "%,  45% expected") +
      "  birth year animal dam trueMGS = 19200101 19150101 19050101\n\n" +
      verdict('M', "BC", "BGS", " MGGS match found", "  25.0", "%,  20% expected") +
      "  birth year animal dam trueMGGS= 19200101 19150101 19050101\n\n" +
      report_line('M', "BC", " G", " DAM3 ", "FIX ", "BD", "BD2", "BM", "BGD", 90, 100, 0, 0, 0).substr(0, 114) +
      "\n";
  EXPECT_NE(r.out.find(bc), std::string::npos) << r.out;
  // CC's console copy of the female-search dam names the recorded dam (none).
  const std::string cc =
      report_line('F', "CC", " 0", " DAM4 ", "ADD ", kUnk, "CD", kUnk, kUnk, 90, 100, 0, 0, 0).substr(0, 114) + "\n";
  EXPECT_NE(r.out.find(cc), std::string::npos) << r.out;
}
