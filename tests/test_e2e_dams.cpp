// The real binary on small working directories: the maternal great-grandsire step
// and the dam search after the earlier steps of the pipeline. Haplotype numbers are
// segment-specific: a source haplotype carries base + s on segment s (100 the sire's,
// 200 the MGS's, 300 the maternal granddam's), and every other haplotype is unique to
// its animal (1000 * number + s). No fixture has X-specific segments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e.h"
#include "popdir.h"

using namespace tavtest;

namespace {

// base + s on segments from..to, unique + s elsewhere (segments 1..n).
std::vector<int> hap(int n, int from, int to, int base, int unique) {
  std::vector<int> v(static_cast<size_t>(n));
  for (int s = 1; s <= n; ++s) v[static_cast<size_t>(s - 1)] = (s >= from && s <= to ? base : unique) + s;
  return v;
}
std::vector<int> own(int n, int num) { return hap(n, 1, 0, 0, 1000 * num); }

void haps(PopAnimal& a, std::vector<int> h1, std::vector<int> h2) {
  a.h1 = std::move(h1);
  a.h2 = std::move(h2);
}

std::string vline(char sex, const std::string& id, const std::string& rel, const std::string& msg,
                  const std::string& pct, const std::string& exp) {
  return std::string(1, sex) + " " + id17(id) + " " + id17(rel) + msg + pct + exp + "\n";
}

std::string of_animal(const std::string& text, char sex, const std::string& id) {
  std::string s;
  const std::string head = std::string(1, sex) + " " + id17(id);
  for (const auto& l : lines_of(text)) {
    if (l.rfind(head, 0) == 0) s += l + "\n";
  }
  return s;
}

// The console copy of a found dam: the report columns up to the dam's percentage.
std::string dam_console(char sex, const std::string& id, const std::string& damcode, const std::string& tag,
                        const std::string& code, const std::string& anc, const std::string& r1,
                        const std::string& r2, const std::string& r3, double pct) {
  return report_line(sex, id, damcode, tag, code, anc, r1, r2, r3, 90, pct, 0, 0, 0).substr(0, 114) + "\n";
}

}  // namespace

TEST(EndToEndDams, RecordedMgsThenMggsAndDaughters) {
  // 20 segments. ANIMAL: (sire's 100, maternal 200 on 1-10 and 300 on 11-20). Its
  // accepted sire clears the first side; the recorded MGS shares segments 1-10
  // (10 >= 0.35 * 20: accepted without a scan) and the MGS finish clears them, so
  // 300 + s on segments 11-20 is left for the great-grandsire step.
  //   recorded GGS shares segment 20: 1 < 0.07 * 20, a warning (5.0), and a scan;
  //   C shares 11-15 (5), C2 16-17 (2), C3 18-19 (2); MGS and SIRE share nothing;
  //   C: 5 >= 0.17 * 20 = 3.4 and 5 > 1.2 * 2, the GGS out of the three: "FIX ";
  //   console: 5 >= 0.15 * 20 and 5 > 2.4: found C, 2nd C2, birth years, empty line.
  // The recorded dam has no haplotypes (" P"); the MGS's daughters are DAMREAL
  // (highest row, first) and DAMREC. DAMREAL (200, 300) matches one working number
  // on every segment: 20 on a base of 0 + 20, 100.0: " P", "SUB ".
  const int n = 20;
  Pop p;
  p.segs = n;
  p.xseg = n + 1;
  haps(p.add('M', 1, 0, 0, "19900101", "GGS"), hap(n, 20, 20, 300, 1000), own(n, 51));
  p.add('F', 2, 0, 0, "19900101", "GGD");
  haps(p.add('M', 3, 0, 0, "19900101", "C"), hap(n, 11, 15, 300, 3000), own(n, 53));
  haps(p.add('M', 4, 0, 0, "19900101", "C2"), hap(n, 16, 17, 300, 4000), own(n, 54));
  haps(p.add('M', 5, 0, 0, "19900101", "C3"), hap(n, 18, 19, 300, 5000), own(n, 55));
  p.add('F', 6, 1, 2, "19950101", "MGD");
  haps(p.add('M', 7, 0, 0, "19950101", "MGS"), hap(n, 1, n, 200, 0), own(n, 57));
  p.add('F', 8, 7, 6, "20000101", "DAMREC");
  haps(p.add('F', 9, 7, 6, "20000101", "DAMREAL"), hap(n, 1, n, 200, 0), hap(n, 1, n, 300, 0));
  haps(p.add('M', 10, 0, 0, "20000101", "SIRE"), hap(n, 1, n, 100, 0), own(n, 60));
  haps(p.add('M', 11, 10, 8, "20100101", "ANIMAL"), hap(n, 1, n, 100, 0), hap(n, 1, 10, 200, 300));
  p.population = "M 901 3 0\nM 902 4 0\nM 903 5 0\n";
  WorkDir d("mggs-dam3");
  p.write(d);
  RunResult r = d.run("1");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(of_animal(d.read("bestmatches"), 'M', "ANIMAL"),
            report_line('M', "ANIMAL", " P", " MGGS ", "FIX ", "GGS", "C", "C2", "C3", 20, 5, 25, 10, 10) + "\n");
  EXPECT_EQ(of_animal(d.read("bestmatchesEXTRA"), 'M', "ANIMAL"),
            report_line('M', "ANIMAL", " P", " DAM3 ", "SUB ", "DAMREC", "DAMREAL", kUnk, kUnk, 90, 0, 100, 0, 0) +
                "\n");
  const std::string block =
      vline('M', "ANIMAL", "GGS", " MGGS match only ", "   5.0", "%,  20% expected") +
      vline('M', "ANIMAL", "C", " MGGS match found", "  25.0", "%,  20% expected") +
      vline('M', "ANIMAL", "C2", " MGGS match 2nd  ", "  10.0", "%,  20% expected") +
      "  birth year animal dam trueMGGS= 20100101 20000101 19900101\n\n" +
      dam_console('M', "ANIMAL", " P", " DAM3 ", "SUB ", "DAMREC", "DAMREAL", "MGS", "MGD", 100);
  EXPECT_NE(r.out.find(block), std::string::npos) << r.out;
  EXPECT_EQ(of_animal(r.out, 'M', "ANIMAL"), of_animal(block, 'M', "ANIMAL"));
}

TEST(EndToEndDams, RejectedDamFoundAgainThroughTheAddedMgs) {
  // 10 segments; x = 10 + s, y = 50 + s. ANIMAL (x, x) on 1-2 and (x, y) on 3-10;
  // SIRE carries y on 3-10; DAM (x, x) on 1-4 and nothing of the animal's elsewhere.
  //   sire check: 8 / (2 + 10) = 66.7, accepted, y cleared on 3-10;
  //   dam check: 4 / 12 = 33.3, rejected: " DAM1 ", " G", "DEL ";
  //   MGS scan (no MGS: the dam is rejected): MGS carries x everywhere, 10 of 10,
  //     SIRE 0: "ADD ", and MGS becomes the working MGS;
  //   great-grandsire step: MGD unknown, so no male with unknown parents is scored:
  //     " 0  " with empty slots, no console line;
  //   daughter search among MGS's daughters: DAM, count 2 * 4 + 2 * 2 = 12 on her base
  //     4 + 10: 85.7, above 80, and she is the recorded dam: " P", "FIX ".
  const int n = 10;
  Pop p;
  p.segs = n;
  p.xseg = n + 1;
  haps(p.add('M', 1, 0, 0, "19800101", "MGS"), hap(n, 1, n, 10, 0), own(n, 1));
  haps(p.add('F', 2, 1, 0, "19900101", "DAM"), hap(n, 1, 4, 10, 700), hap(n, 1, 4, 10, 800));
  haps(p.add('M', 3, 0, 0, "19900101", "SIRE"), hap(n, 3, n, 50, 900), hap(n, 1, 0, 0, 950));
  haps(p.add('M', 4, 3, 2, "20000101", "ANIMAL"), hap(n, 1, n, 10, 0), hap(n, 1, 2, 10, 50));
  WorkDir d("dam3-found-again");
  p.write(d);
  RunResult r = d.run("1");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(of_animal(d.read("bestmatches"), 'M', "ANIMAL"),
            report_line('M', "ANIMAL", " G", " MGS  ", "ADD ", kUnk, "MGS", kUnk, "SIRE", 45, 0, 100, 0, 0) + "\n" +
                report_line('M', "ANIMAL", " 0", " MGGS ", " 0  ", kUnk, kUnk, kUnk, kUnk, 20, 0, 0, 0, 0) + "\n");
  EXPECT_EQ(of_animal(d.read("bestmatchesEXTRA"), 'M', "ANIMAL"),
            report_line('M', "ANIMAL", " G", " DAM1 ", "DEL ", "DAM", kUnk, kUnk, kUnk, 90, 33.3, 0, 0, 0) + "\n" +
                report_line('M', "ANIMAL", " P", " DAM3 ", "FIX ", "DAM", "DAM", kUnk, kUnk, 90, 0, 85.7, 0, 0) + "\n");
  const std::string block =
      vline('M', "ANIMAL", "DAM", " DAM1 match only ", "  33.3", "%,  90% expected") + "\n" +
      vline('M', "ANIMAL", "MGS", " MGS  match found", " 100.0", "%,  45% expected") +
      "  birth year animal dam trueMGS = 20000101 19900101 19800101\n\n" +
      dam_console('M', "ANIMAL", " P", " DAM3 ", "FIX ", "DAM", "DAM", "MGS", kUnk, 85.7);
  EXPECT_NE(r.out.find(block), std::string::npos) << r.out;
}

TEST(EndToEndDams, FemaleSearch) {
  // 10 segments. No dam recorded; the accepted sire leaves 200 + s. No MGS: the MGS
  // scan finds nothing (" 0  "), and every suitable female is tried. F1 shares 9
  // (90.0), F2 10 (100.0), F5 9 with one homozygous segment (9 / 11: 81.8), F6 8
  // (80.0, no dam); F3's sire has haplotypes and F4 is born after 19990101: neither
  // is examined. K shares 5 (25.0 on the 50 scale) and is listed with the animal in
  // clone.keys: " CLON ", "DEL ".
  const int n = 10;
  Pop p;
  p.segs = n;
  p.xseg = n + 1;
  p.add('M', 1, 0, 0, "19800101", "FS");
  haps(p.add('F', 2, 1, 0, "19950101", "F1"), hap(n, 1, 9, 200, 2000), own(n, 20));
  haps(p.add('F', 3, 1, 0, "19950101", "F2"), hap(n, 1, n, 200, 0), own(n, 3));
  haps(p.add('M', 4, 0, 0, "19800101", "TS"), own(n, 4), own(n, 40));
  haps(p.add('F', 5, 4, 0, "19950101", "F3"), hap(n, 1, n, 200, 0), own(n, 5));
  haps(p.add('F', 6, 1, 0, "19990102", "F4"), hap(n, 1, n, 200, 0), own(n, 6));
  std::vector<int> f5 = own(n, 70);
  f5[9] = 7010;  // homozygous on segment 10
  haps(p.add('F', 7, 1, 0, "19990101", "F5"), hap(n, 1, 9, 200, 7000), f5);
  haps(p.add('F', 8, 1, 0, "19950101", "F6"), hap(n, 1, 8, 200, 8000), own(n, 80));
  haps(p.add('F', 9, 1, 0, "19950101", "K"), hap(n, 1, 5, 200, 9000), own(n, 90));
  haps(p.add('M', 10, 0, 0, "19900101", "SIRE"), hap(n, 1, n, 100, 0), own(n, 10));
  haps(p.add('F', 11, 10, 0, "20000101", "ANIMAL"), hap(n, 1, n, 100, 0), hap(n, 1, n, 200, 0));
  p.clones = {{11, 1}, {9, 2}};
  WorkDir d("dam4");
  p.write(d);
  RunResult r = d.run("1");
  ASSERT_EQ(r.status, 0) << r.out;
  // MGS scan: TS then SIRE, both 0: SIRE takes the third slot.
  EXPECT_EQ(of_animal(d.read("bestmatches"), 'F', "ANIMAL"),
            report_line('F', "ANIMAL", " 0", " MGS  ", " 0  ", kUnk, kUnk, kUnk, "SIRE", 45, 0, 0, 0, 0) + "\n");
  std::string extra, con;
  for (auto [id, pct] : {std::pair<std::string, double>{"F1", 90}, {"F2", 100}, {"F5", 81.8}}) {
    extra += report_line('F', "ANIMAL", " 0", " DAM4 ", "ADD ", kUnk, id, kUnk, kUnk, 90, 0, pct, 0, 0) + "\n";
    con += dam_console('F', "ANIMAL", " 0", " DAM4 ", "ADD ", kUnk, id, kUnk, kUnk, pct);
  }
  extra += report_line('F', "ANIMAL", " 0", " CLON ", "DEL ", "K", kUnk, kUnk, kUnk, 100, 25, 0, 0, 0) + "\n";
  EXPECT_EQ(of_animal(d.read("bestmatchesEXTRA"), 'F', "ANIMAL"), extra);
  EXPECT_EQ(of_animal(r.out, 'F', "ANIMAL"), con);
}
