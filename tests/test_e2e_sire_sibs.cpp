// The real binary: full sibs through the sire. 10 autosomal segments, no
// X-specific one, no homozygous segment, so every base is 10 and a sib's
// percentage is 50 * count / 10.
//
// Family 1: SIRE (1, 3) is accepted and typed; DAM has no haplotypes; her sire MGS
// (2, 5) carries the number left after the sire's side is cleared on at least 4
// of 10 segments, so each son's recorded MGS stands without a scan and the walk
// through the sire's sons (CALF, SIB45, OLDSIB) runs:
//   CALF (1, 2) - OLDSIB ((1, 2) on 6 segments, (3, 4) on 4):  count 12 -> 60.0
//   CALF - SIB45 (1 on 5 and 2 on 4 segments, else 3 and 4):     count  9 -> 45.0
//   OLDSIB - SIB45: 5 + 4 matches of the first numbers, 4 + 4 of the second:
//                                                               count 17 -> 85.0
// Full-sib lines need more than 45 and come only from this walk (the dam has no
// haplotypes); 85.0 is a clone.
// Family 2 is the same with a dam that has haplotypes and an imputed sire: no
// full-sib line from either walk.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e.h"
#include "popdir.h"

using namespace tavtest;

namespace {

constexpr int kSegs = 10;

std::vector<int> run_of(int k, int a, int b) {
  std::vector<int> v(kSegs, b);
  std::fill_n(v.begin(), std::min(k, kSegs), a);
  return v;
}

void haps(PopAnimal& a, int k1, int k2) {
  a.h1 = run_of(k1, 1, 3);
  a.h2 = run_of(k2, 2, 4);
}

void family(Pop& p, int base, const std::string& suffix, bool dam_typed) {
  PopAnimal& mgs = p.add('M', base + 1, 0, 0, "19800101", "MGS" + suffix);
  mgs.h1 = run_of(0, 0, 2);
  mgs.h2 = run_of(0, 0, 5);
  PopAnimal& dam = p.add('F', base + 2, base + 1, 0, "19900101", "DAM" + suffix);
  if (dam_typed) {
    dam.h1 = run_of(0, 0, 2);
    dam.h2 = run_of(0, 0, 4);
  }
  PopAnimal& sire = p.add('M', base + 3, 0, 0, "19900101", "SIRE" + suffix);
  sire.h1 = run_of(0, 0, 1);
  sire.h2 = run_of(0, 0, 3);
  sire.typed = dam_typed ? 0 : 1;
  haps(p.add('M', base + 4, base + 3, base + 2, "20000101", "OLDSIB" + suffix), 6, 6);
  haps(p.add('M', base + 5, base + 3, base + 2, "20010101", "SIB45" + suffix), 5, 4);
  haps(p.add('M', base + 6, base + 3, base + 2, "20020101", "CALF" + suffix), 10, 10);
}

std::string with_tag(const std::string& report, const char* tag) {
  std::string s;
  const auto lines = lines_of(report);
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].size() >= 27 && lines[i].compare(21, 6, tag) == 0) s += lines[i] + "\n";
  }
  return s;
}

}  // namespace

TEST(EndToEnd, FullSibsThroughSire) {
  Pop p;
  p.segs = kSegs;
  p.xseg = kSegs + 1;
  family(p, 0, "", false);
  family(p, 10, "-2", true);
  WorkDir d("sire-sibs");
  p.write(d);
  RunResult r = d.run("1");
  ASSERT_EQ(r.status, 0) << r.out;
  // OLDSIB's walk meets CALF at 60.0; CALF's walk meets SIB45 at exactly 45.0 (no
  // line) and then OLDSIB, the last member of the list, at 60.0.
  EXPECT_EQ(with_tag(d.read("bestmatchesEXTRA"), " FSIB "),
            report_line('M', "OLDSIB", " P", " FSIB ", "OK  ", "CALF", kUnk, kUnk, kUnk, 50.0, 60.0, 0, 0,
                        0) +
                "\n" +
                report_line('M', "CALF", " P", " FSIB ", "OK  ", "OLDSIB", kUnk, kUnk, kUnk, 50.0, 60.0, 0, 0,
                            0) +
                "\n");
  // No walk through the dam for family 1, and only from the dam's side for family 2.
  for (const auto& l : lines_of(r.out)) {
    if (l.find("% sib haplotypes matched for ") != std::string::npos) {
      EXPECT_NE(l.find("-2 "), std::string::npos) << l;
    }
  }
}
