// The real binary on small working directories: parent verdicts and full sibs and
// clones through the dam. Every fixture has 10 autosomal segments and no
// X-specific one; every genotyped animal carries two different numbers on every
// segment, so its base is 10 and
//   parent percentage = 100 * shared segments / 10,
//   sib percentage    = 50 * sib count / 10.
// Sibs are built from two segment types, (1, 2) and (3, 4): a sib of type (1, 2)
// on its first p segments and (3, 4) on the rest shares both numbers with another
// such sib wherever their types agree, so the sib count of p and q is
// 2 * (min(p, q) + 10 - max(p, q)).
//
// Animals whose dam is accepted and whose sire is accepted and typed finish after
// the sib walk, so all their lines come from the steps tested here; for other
// animals only the lines with the tested tags are compared.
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

// A sib of type (1, 2) on its first p segments and (3, 4) on the rest.
void sib_haps(PopAnimal& a, int p) {
  a.h1 = run_of(p, 1, 3);
  a.h2 = run_of(p, 2, 4);
}

std::string verdict(char sex, const std::string& id, const std::string& rel, const std::string& msg,
                    const std::string& pct, const std::string& exp) {
  return std::string(1, sex) + " " + id17(id) + " " + id17(rel) + msg + pct + exp + "\n";
}

std::string sibline(const std::string& pct, const std::string& animal, const std::string& sib) {
  return pct + "% sib haplotypes matched for " + id17(animal) + "  " + id17(sib) + "   FULL SIBS\n";
}

std::string sib_report(char sex, const std::string& animal, const std::string& tag,
                       const std::string& code, const std::string& sib, double expected, double pct) {
  return report_line(sex, animal, " G", tag, code, sib, kUnk, kUnk, kUnk, expected, pct, 0, 0, 0) + "\n";
}

// Report lines (header excluded) whose tag is one of `tags`.
std::string with_tags(const std::string& report, std::initializer_list<const char*> tags) {
  std::string s;
  const auto lines = lines_of(report);
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    for (const char* t : tags) {
      if (l.size() >= 27 && l.compare(21, 6, t) == 0) s += l + "\n";
    }
  }
  return s;
}

// Report or console lines that begin with the sex and identifier of an animal.
std::string of_animal(const std::string& text, char sex, const std::string& id) {
  std::string s;
  const std::string head = std::string(1, sex) + " " + id17(id);
  for (const auto& l : lines_of(text)) {
    if (l.rfind(head, 0) == 0) s += l + "\n";
  }
  return s;
}

std::string sib_console(const std::string& out) {
  std::string s;
  for (const auto& l : lines_of(out)) {
    if (l.find("% sib haplotypes matched for ") != std::string::npos) s += l + "\n";
  }
  return s;
}

}  // namespace

TEST(EndToEnd, ParentVerdicts) {
  Pop p;
  p.segs = kSegs;
  p.xseg = kSegs + 1;
  // CALF2: dam shares 3 segments (30.0, rejected), sire 5 (50.0, rejected). The
  // dam is imputed only, so the dam column shows " I".
  p.add('F', 11, 0, 0, "19950101", "DAM2").h1 = run_of(3, 2, 5);
  p.animals.back().h2 = run_of(0, 0, 6);
  p.animals.back().typed = 0;
  p.add('M', 12, 0, 0, "19950101", "SIRE2").h1 = run_of(5, 1, 7);
  p.animals.back().h2 = run_of(0, 0, 8);
  // CALF3: dam at exactly 40.0 and sire at exactly 60.0, both accepted; the sire
  // is typed, so CALF3 finishes without a line.
  p.add('F', 21, 0, 0, "19950101", "DAM3").h1 = run_of(4, 2, 5);
  p.animals.back().h2 = run_of(0, 0, 6);
  p.add('M', 22, 0, 0, "19950101", "SIRE3").h1 = run_of(6, 1, 7);
  p.animals.back().h2 = run_of(0, 0, 8);
  // CALF4: accepted dam whose sire MGS4 shares 2 segments with CALF4's working
  // haplotypes (the sire has none, so both take part): 2 < 0.25 * 10 warns, 20.0.
  p.add('M', 30, 0, 0, "19900101", "MGS4").h1 = run_of(2, 2, 11);
  p.animals.back().h2 = run_of(0, 0, 12);
  p.add('F', 31, 30, 0, "19950101", "DAM4").h1 = run_of(0, 0, 2);
  p.animals.back().h2 = run_of(0, 0, 9);
  p.add('M', 32, 0, 0, "19950101", "SIRE4");
  for (int i = 2; i <= 4; ++i) {
    const int base = (i - 1) * 10;
    p.add('M', base + 3, base + 2, base + 1, "20000101", "CALF" + std::to_string(i)).h1 = run_of(0, 0, 1);
    p.animals.back().h2 = run_of(0, 0, 2);
  }
  WorkDir d("verdicts");
  p.write(d);
  RunResult r = d.run("1");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string extra = d.read("bestmatchesEXTRA");
  EXPECT_EQ(with_tags(extra, {" DAM1 "}),
            report_line('M', "CALF2", " I", " DAM1 ", "DEL ", "DAM2", kUnk, kUnk, kUnk, 90.0, 30.0, 0, 0, 0) +
                "\n");
  // Dam verdict and empty line, then sire verdict and empty line.
  const std::string pair =
      verdict('M', "CALF2", "DAM2", " DAM1 match only ", "  30.0", "%,  90% expected") + "\n" +
      verdict('M', "CALF2", "SIRE2", " SIRE1 match only ", "  50.0", "%,  90% expected") + "\n";
  EXPECT_NE(r.out.find(pair), std::string::npos) << r.out;
  EXPECT_EQ(of_animal(extra, 'M', "CALF3") + of_animal(r.out, 'M', "CALF3"), "");
  EXPECT_NE(r.out.find(verdict('M', "CALF4", "MGS4", " MGS  match only ", "  20.0", "%,  45% expected")),
            std::string::npos)
      << r.out;
}

TEST(EndToEnd, SibsWithTypedParents) {
  // Dam (2, 4) and sire (1, 3) explain every sib, so every sib finishes after its
  // walk. Male list of the dam: CALF, TWIN, OLDSIB; female list: SISA, SISB.
  Pop p;
  p.segs = kSegs;
  p.xseg = kSegs + 1;
  p.add('F', 1, 0, 0, "19950101", "DAM").h1 = run_of(0, 0, 2);
  p.animals.back().h2 = run_of(0, 0, 4);
  p.add('M', 2, 0, 0, "19950101", "SIRE").h1 = run_of(0, 0, 1);
  p.animals.back().h2 = run_of(0, 0, 3);
  sib_haps(p.add('M', 3, 2, 1, "20000101", "OLDSIB"), 6);
  // SISB: (1, 3) on 4 segments and (2, 4) on 3 against SISA's (1, 2): count 7, 35.0.
  PopAnimal& sisb = p.add('F', 4, 2, 1, "20010101", "SISB");
  sisb.h1 = run_of(4, 1, 3);
  sisb.h2 = run_of(3, 2, 4);
  sib_haps(p.add('M', 5, 2, 1, "20020101", "TWIN"), 10);
  sib_haps(p.add('F', 6, 2, 1, "20030101", "SISA"), 10);
  sib_haps(p.add('M', 7, 2, 1, "20040101", "CALF"), 10);
  p.clones = {{6, 1}, {4, 2}};
  WorkDir d("sibs-typed");
  p.write(d);
  RunResult r = d.run("1");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string extra = d.read("bestmatchesEXTRA");
  // OLDSIB against CALF and TWIN (p 6 and 10): count 12, 60.0, full sibs whose
  // parents all have haplotypes: console only. TWIN and CALF: count 20, 100.0, a
  // clone of an animal not listed: "ADD ". SISA and SISB: both listed at 35.0: "DEL ".
  std::string want;
  for (const char* id : {"OLDSIB", "TWIN", "CALF"}) want += of_animal(extra, 'M', id);
  for (const char* id : {"SISA", "SISB"}) want += of_animal(extra, 'F', id);
  EXPECT_EQ(want, sib_report('M', "TWIN", " CLON ", "ADD ", "CALF", 100.0, 100.0) +
                      sib_report('M', "CALF", " CLON ", "ADD ", "TWIN", 100.0, 100.0) +
                      sib_report('F', "SISA", " CLON ", "DEL ", "SISB", 100.0, 35.0) +
                      sib_report('F', "SISB", " CLON ", "DEL ", "SISA", 100.0, 35.0));
  EXPECT_EQ(sib_console(r.out),
            sibline("   60.00", "OLDSIB", "CALF") + sibline("   60.00", "OLDSIB", "TWIN") +
                sibline("   35.00", "SISB", "SISA") + sibline("  100.00", "TWIN", "CALF") +
                sibline("   60.00", "TWIN", "OLDSIB") + sibline("   35.00", "SISA", "SISB") +
                sibline("  100.00", "CALF", "TWIN") + sibline("   60.00", "CALF", "OLDSIB"));
  // No finished animal writes anything else.
  for (const char* id : {"OLDSIB", "TWIN", "CALF"}) EXPECT_EQ(of_animal(r.out, 'M', id), "") << id;
}

TEST(EndToEnd, SibsWithSireWithoutHaplotypes) {
  // The sire has no haplotypes, so full sibs above 40 get " FSIB " lines. The dam
  // has exactly two sons: CALF (the head) and OLDSIB (the last member).
  // Daughters: SISA (p 10), SIS80 (p 8), SIS40 (p 4):
  //   SISA-SIS80 16 -> 80.0 (a full sib, no clone), SISA-SIS40 8 -> 40.0 (console
  //   only), SIS80-SIS40 12 -> 60.0; CALF-OLDSIB 12 -> 60.0.
  Pop p;
  p.segs = kSegs;
  p.xseg = kSegs + 1;
  p.add('F', 1, 0, 0, "19950101", "DAM").h1 = run_of(0, 0, 2);
  p.animals.back().h2 = run_of(0, 0, 4);
  p.add('M', 2, 0, 0, "19950101", "SIRE");
  sib_haps(p.add('M', 3, 2, 1, "20000101", "OLDSIB"), 6);
  sib_haps(p.add('F', 4, 2, 1, "20010101", "SIS40"), 4);
  sib_haps(p.add('F', 5, 2, 1, "20020101", "SIS80"), 8);
  sib_haps(p.add('M', 6, 2, 1, "20030101", "CALF"), 10);
  sib_haps(p.add('F', 7, 2, 1, "20040101", "SISA"), 10);
  WorkDir d("sibs-untyped");
  p.write(d);
  RunResult r = d.run("1");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(with_tags(d.read("bestmatchesEXTRA"), {" FSIB ", " CLON "}),
            sib_report('M', "OLDSIB", " FSIB ", "OK  ", "CALF", 50.0, 60.0) +
                sib_report('F', "SIS40", " FSIB ", "OK  ", "SIS80", 50.0, 60.0) +
                sib_report('F', "SIS80", " FSIB ", "OK  ", "SISA", 50.0, 80.0) +
                sib_report('F', "SIS80", " FSIB ", "OK  ", "SIS40", 50.0, 60.0) +
                sib_report('M', "CALF", " FSIB ", "OK  ", "OLDSIB", 50.0, 60.0) +
                sib_report('F', "SISA", " FSIB ", "OK  ", "SIS80", 50.0, 80.0));
  EXPECT_EQ(sib_console(r.out),
            sibline("   60.00", "OLDSIB", "CALF") + sibline("   40.00", "SIS40", "SISA") +
                sibline("   60.00", "SIS40", "SIS80") + sibline("   80.00", "SIS80", "SISA") +
                sibline("   60.00", "SIS80", "SIS40") + sibline("   60.00", "CALF", "OLDSIB") +
                sibline("   80.00", "SISA", "SIS80") + sibline("   40.00", "SISA", "SIS40"));
}
