// The accuracy evaluation: counts of right, wrong and missed verdicts on a tiny
// hand-made truth file, haplotype file and pair of reports.
#ifdef TAVREL_SIM

#include <gtest/gtest.h>

#include "e2e.h"
#include "eval/figure.h"
#include "eval/tally.h"

using namespace tavtest;

namespace {

std::string id(int num) {
  std::string digits = std::to_string(num);
  return "HOLUSA" + std::string(11 - digits.size(), '0') + digits;
}

// Four autosomal segments and one X-specific one (hap.Xseg says 5).
//   101, 102  bulls, 201 cow (all genotyped), 202 cow without haplotypes
//   301 A: sire 101, dam 201, recorded right
//   302 B: true sire 101, recorded 102 (wrong); dam 201
//   303 C: true sire 101, none recorded; dam 202
//   304 D: sire 102, true dam 201, recorded 202 (wrong, without haplotypes)
//   305 E, 306 F: clones by 102 out of 201
const char kTruth[] =
    "# animal sex birth identifier truesire truedam recsire recdam code clonekey errors\n"
    "101 M 20100101 HOLUSA00000000101 0 0 0 0 1 0 -\n"
    "102 M 20100101 HOLUSA00000000102 0 0 0 0 1 0 -\n"
    "201 F 20100101 HOLUSA00000000201 0 0 0 0 1 0 -\n"
    "202 F 20100101 HOLUSA00000000202 0 0 0 0 - 0 -\n"
    "301 M 20150101 HOLUSA00000000301 101 201 101 201 1 0 -\n"
    "302 F 20150101 HOLUSA00000000302 101 201 102 201 1 0 WS:herd\n"
    "303 F 20150101 HOLUSA00000000303 101 202 0 202 1 0 MS\n"
    "304 M 20150101 HOLUSA00000000304 102 201 102 202 1 0 WD:herd\n"
    "305 M 20150101 HOLUSA00000000305 102 201 102 201 1 305 -\n"
    "306 M 20150101 HOLUSA00000000306 102 201 102 201 1 305 -\n";

// Check percentages, 100 x shared autosomal segments / (homozygous segments + 4):
//   4 / (1 + 4) = 80 (X homozygous)   A-201: 80
//   B-102: 0 / (0 + 4) = 0                    B-201: 4 / 4 = 100
//   D-102, E-102, F-102, E-201, F-201: 80
const char kFound[] =
    "1\ntitle\n0 0 1 0\n"
    "101 1 1 5 1 1 1 1 9\n101 2 1 5 2 2 2 2 9\n"
    "102 1 1 5 3 3 3 3 8\n102 2 1 5 4 4 4 4 8\n"
    "201 1 1 5 5 5 5 5 7\n201 2 1 5 6 6 6 6 6\n"
    "301 1 1 5 1 2 1 2 7\n301 2 1 5 5 6 6 5 7\n"
    "302 1 1 5 1 1 2 2 9\n302 2 1 5 6 5 5 6 6\n"
    "303 1 1 5 2 2 1 1 9\n303 2 1 5 10 10 10 10 5\n"
    "304 1 1 5 3 4 3 4 7\n304 2 1 5 5 5 6 6 7\n"
    "305 1 1 5 4 3 4 3 6\n305 2 1 5 6 6 5 5 6\n"
    "306 1 1 5 4 3 4 3 6\n306 2 1 5 6 6 5 5 6\n";

std::string header() {
  return "sex animal        dam anc match ancestor         1st_related       2nd_related       3rd_related"
         "     expected  anc   1st   2nd   3rd\n";
}

std::string line(char sex, int animal, const char* tag, const char* code, int anc, int rel1, double e) {
  return report_line(sex, id(animal), " G", tag, code, anc ? id(anc) : kUnk, rel1 ? id(rel1) : kUnk, kUnk, kUnk,
                     e, 0.0, 85.0, 0.0, 0.0) +
         "\n";
}

}  // namespace

TEST(Eval, CountsOnHandMadeReports) {
  WorkDir d("eval-counts");
  d.write("../truth.txt", kTruth);
  d.write("hap.found", kFound);
  d.write("hap.Xseg", "first X-specific segment\n5\n");
  // A's true dam wrongly rejected; B's wrong sire rejected and the true one found;
  // C given a wrong sire; D's dam found; E and F reported as clones (twice, one pair);
  // E-D true full sibs, A-D half sibs reported as full sibs; an MGS added for B,
  // whose dam has no recorded (or true) sire.
  d.write("bestmatchesEXTRA", header() + line('M', 301, " DAM1 ", "DEL ", 201, 0, 90.0) +
                                  line('F', 302, " SIRE ", "FIX ", 102, 101, 90.0) +
                                  line('F', 303, " SIRE ", "ADD ", 0, 102, 90.0) +
                                  line('M', 304, " DAM4 ", "SUG ", 202, 201, 90.0) +
                                  line('M', 305, " CLON ", "OK  ", 306, 0, 100.0) +
                                  line('M', 306, " CLON ", "OK  ", 305, 0, 100.0) +
                                  line('M', 305, " FSIB ", "OK  ", 304, 0, 50.0) +
                                  line('M', 301, " FSIB ", "OK  ", 304, 0, 50.0));
  d.write("bestmatches", header() + line('F', 302, " MGS  ", "ADD ", 0, 102, 45.0));
  const std::string dir = d.path().string();

  teval::Truth t;
  teval::Genomes g;
  std::vector<teval::ReportLine> lines;
  std::string err;
  ASSERT_TRUE(teval::read_truth(dir + "/../truth.txt", t, err)) << err;
  ASSERT_TRUE(teval::read_genomes(dir, t, g, err)) << err;
  ASSERT_TRUE(teval::read_report(dir + "/bestmatches", t, lines, err)) << err;
  ASSERT_TRUE(teval::read_report(dir + "/bestmatchesEXTRA", t, lines, err)) << err;
  ASSERT_EQ(lines.size(), 9u);
  const teval::EvalResult r = teval::evaluate(t, g, lines);
  EXPECT_EQ(r.searched, 9);

  struct Want {
    const char* row;
    int64_t right, wrong, missed;
  } want[] = {
      // Recorded sires with haplotypes: A, B, D, E, F; only B's is wrong and rejected.
      {"recorded sire rejected", 1, 0, 0},
      {"recorded sire kept", 4, 0, 0},
      // Recorded dams with haplotypes: A, B, E, F; A's true dam rejected.
      {"recorded dam rejected", 0, 1, 0},
      {"recorded dam kept", 3, 0, 1},
      // C's true sire 101 has haplotypes and was not found.
      {"sire found, none recorded", 0, 1, 1},
      {"sire found, replacing recorded", 1, 0, 0},
      {"dam found, none recorded", 0, 0, 0},
      {"dam found, replacing recorded", 1, 0, 0},
      // B's true MGS is unknown: the added one is wrong, nothing was there to find.
      {"MGS added", 0, 1, 0},
      {"MGS confirmed", 0, 0, 0},
      {"full sibs", 1, 1, 0},
      {"clones", 1, 0, 0},
  };
  for (const auto& w : want) {
    const teval::Tally* got = r.find(w.row);
    ASSERT_NE(got, nullptr) << w.row;
    EXPECT_EQ(got->right, w.right) << w.row;
    EXPECT_EQ(got->wrong, w.wrong) << w.row;
    EXPECT_EQ(got->missed, w.missed) << w.row;
  }
  EXPECT_EQ(r.sire_true, (std::vector<float>{80.0f, 80.0f, 80.0f, 80.0f}));
  EXPECT_EQ(r.sire_wrong, (std::vector<float>{0.0f}));
  EXPECT_EQ(r.dam_true, (std::vector<float>{80.0f, 100.0f, 80.0f, 80.0f}));
  EXPECT_TRUE(r.dam_wrong.empty());
  EXPECT_EQ(r.disagree, 1);  // A's dam rejected at 80

  const std::string svg = teval::check_figure(r);
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
  EXPECT_NE(svg.find("true sires (4)"), std::string::npos);
  EXPECT_NE(svg.find("planted wrong sires (1)"), std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

TEST(Eval, MalformedInputsNameFileAndLine) {
  WorkDir d("eval-bad");
  d.write("../truth.txt", kTruth);
  const std::string dir = d.path().string();
  teval::Truth t;
  std::string err;
  ASSERT_TRUE(teval::read_truth(dir + "/../truth.txt", t, err)) << err;
  std::vector<teval::ReportLine> lines;
  d.write("bestmatches", header() + "M HOLUSA00000000301 short\n");
  EXPECT_FALSE(teval::read_report(dir + "/bestmatches", t, lines, err));
  EXPECT_NE(err.find("bestmatches line 2"), std::string::npos) << err;
  d.write("bestmatches", header() + line('M', 999, " SIRE ", "ADD ", 0, 101, 90.0));
  EXPECT_FALSE(teval::read_report(dir + "/bestmatches", t, lines, err));
  EXPECT_NE(err.find("not in the truth file"), std::string::npos) << err;
  d.write("hap.Xseg", "x\n5\n");
  d.write("hap.found", "1\ntitle\n0 0 1 0\n301 1 1 5 1 2 1 2 7\n302 1 1 5 1 1 2 2 9\n");
  teval::Genomes g;
  EXPECT_FALSE(teval::read_genomes(dir, t, g, err));
  EXPECT_NE(err.find("hap.found line 5"), std::string::npos) << err;
  d.write("../truth2.txt", "101 M 20100101 X 0 0 0 0 one 0 -\n");
  teval::Truth t2;
  EXPECT_FALSE(teval::read_truth(dir + "/../truth2.txt", t2, err));
  EXPECT_NE(err.find("truth2.txt line 1"), std::string::npos) << err;
}

#endif  // TAVREL_SIM
