// The real binary on small working directories: sire, PGS and MGS verdicts.
// Every fixture has 20 autosomal segments and one X-specific segment; the animal
// under test (CALF, born 20050601) carries 1000 + s and 2000 + s on segment s, so it
// has no homozygous segment, its base is 20 and both percentage scales give
// 5.0 per shared segment. A candidate "sharing a..b" carries the calf's maternal
// (or, for sire searches, paternal) number on segments a..b and numbers of its own
// elsewhere; candidates are born 19950101 and have progeny in ../pedigrees.txt.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e.h"
#include "popdir.h"

using namespace tavtest;

namespace {

constexpr int kSegs = 21;

std::vector<int> numbers(int base) {
  std::vector<int> v(kSegs);
  for (int s = 1; s <= kSegs; ++s) v[static_cast<size_t>(s - 1)] = base * 100 + s;
  return v;
}
const std::vector<int> kP = numbers(10);  // the calf's paternal haplotype
const std::vector<int> kM = numbers(20);  // its maternal haplotype

std::vector<int> sharing(int base, const std::vector<int>& own, int from, int to) {
  std::vector<int> v = numbers(base);
  for (int s = from; s <= to; ++s) v[static_cast<size_t>(s - 1)] = own[static_cast<size_t>(s - 1)];
  return v;
}

struct Scene {
  Pop p;
  int next_base = 30;
  Scene() {
    p.segs = kSegs;
    p.xseg = kSegs;
  }
  // A male candidate sharing from..to of the calf's maternal (or paternal) haplotype.
  PopAnimal& cand(int num, const std::string& id, int from, int to, bool paternal = false) {
    PopAnimal& a = p.add('M', num, 0, 0, "19950101", id);
    a.h1 = sharing(next_base, paternal ? kP : kM, from, to);
    a.h2 = numbers(next_base + 1);
    next_base += 2;
    p.population += "M " + std::to_string(9000 + num) + " " + std::to_string(num) + " 0\n";
    return a;
  }
  PopAnimal& calf(char sex, int sire, int dam) {
    PopAnimal& a = p.add(sex, 99, sire, dam, "20050601", "CALF");
    a.h1 = kP;
    a.h2 = kM;
    return a;
  }
  // Runs the binary with one thread and keeps its outputs.
  void run(const std::string& name) {
    WorkDir d("anc-" + name);
    p.write(d);
    const RunResult r = d.run("1");
    ASSERT_EQ(r.status, 0) << r.out;
    best = d.read("bestmatches");
    extra = d.read("bestmatchesEXTRA");
    out = r.out;
  }
  std::string best, extra, out;
};

// Report lines of animal `id` with tag `tag`.
std::string tagged(const std::string& report, char sex, const std::string& id, const char* tag) {
  std::string s;
  const std::string head = std::string(1, sex) + " " + id17(id);
  for (const auto& l : lines_of(report)) {
    if (l.rfind(head, 0) == 0 && l.size() >= 27 && l.compare(21, 6, tag) == 0) s += l + "\n";
  }
  return s;
}

// Console lines from the first one of the animal to the first empty line after it.
std::string block(const std::string& out, char sex, const std::string& id) {
  std::string s;
  const std::string head = std::string(1, sex) + " " + id17(id);
  bool in = false;
  for (const auto& l : lines_of(out)) {
    if (!in && l.rfind(head, 0) != 0) continue;
    in = true;
    s += l + "\n";
    if (l.empty()) break;
  }
  return s;
}

std::string verdict(const std::string& rel, const std::string& msg, double pct) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%6.1f", pct);
  return "F " + id17("CALF") + " " + id17(rel) + msg + buf + "%,  45% expected\n";
}

// Whether the great-grandsire step ran for the calf (it writes one " MGGS " line).
bool mggs_ran(const std::string& best) { return !tagged(best, 'F', "CALF", " MGGS ").empty(); }

const std::string kBirthYears = "  birth year animal dam trueMGS = 20050601 19980101 19950101\n";

// MGS search: MGGS 1 and MGGD 2 (no haplotypes), MGS 3 (no haplotypes unless
// given), MGD 4, dam 5 (no haplotypes: dam code " P", not examined), sire 6 (carries
// the calf's paternal haplotype: accepted, and the paternal working haplotype is
// cleared everywhere). Candidates follow, the calf last.
struct MgsScene : Scene {
  MgsScene(bool with_mgs = true) {
    p.add('M', 1, 0, 0, "19850101", "MGGS");
    p.add('F', 2, 0, 0, "19850101", "MGGD");
    p.add('M', 3, 0, 0, "19900101", "MGS");
    p.add('F', 4, 1, 2, "19900101", "MGD");
    p.add('F', 5, with_mgs ? 3 : 0, 4, "19980101", "DAM");
    PopAnimal& sire = p.add('M', 6, 0, 0, "19980101", "SIRE");
    sire.h1 = kP;
    sire.h2 = numbers(60);
  }
  void mgs_shares(int from, int to, int typed = 1) {
    PopAnimal& m = p.animals[2];
    m.date = "19950101";
    m.h1 = sharing(40, kM, from, to);
    m.h2 = numbers(41);
    m.typed = typed;
  }
  std::string mgs_line(const std::string& code, const std::string& anc, const std::string& r1,
                       const std::string& r2, const std::string& r3, double a, double p1, double p2,
                       double p3) const {
    return report_line('F', "CALF", " P", " MGS  ", code, anc, r1, r2, r3, 45.0, a, p1, p2, p3) + "\n";
  }
  void go(const std::string& name) {
    calf('F', 6, 5);
    run(name);
  }
};

}  // namespace

TEST(EndToEndMgs, AddWithClearWinner) {
  // No MGS recorded; A shares 10 (>= 0.35 * 20 = 7, > 1.15 * 0): "ADD ".
  MgsScene s(false);
  s.cand(7, "A", 1, 10);
  s.go("add");
  EXPECT_EQ(tagged(s.best, 'F', "CALF", " MGS  "),
            s.mgs_line("ADD ", kUnk, "A", kUnk, kUnk, 0.0, 50.0, 0.0, 0.0));
  EXPECT_EQ(block(s.out, 'F', "CALF"), verdict("A", " MGS  match found", 50.0) + kBirthYears + "\n");
  EXPECT_TRUE(mggs_ran(s.best));  // A, typed, is the working MGS
  EXPECT_EQ(tagged(s.extra, 'F', "CALF", " SIRE ") + tagged(s.extra, 'F', "CALF", " PGS  "), "");
}

TEST(EndToEndMgs, FixWhenTheRecordedMgsIsNotAmongTheBest) {
  // MGS shares 3 (warning 15.0); X 10, Y 8, Z 5; 10 > 1.15 * 8 = 9.2: "FIX ".
  MgsScene s;
  s.mgs_shares(1, 3);
  s.cand(7, "X", 5, 14);
  s.cand(8, "Y", 11, 18);
  s.cand(10, "Z", 15, 19);
  s.go("fix");
  EXPECT_EQ(tagged(s.best, 'F', "CALF", " MGS  "),
            s.mgs_line("FIX ", "MGS", "X", "Y", "Z", 15.0, 50.0, 40.0, 25.0));
  EXPECT_EQ(block(s.out, 'F', "CALF"), verdict("MGS", " MGS  match only ", 15.0) +
                                          verdict("X", " MGS  match found", 50.0) +
                                          verdict("Y", " MGS  match 2nd  ", 40.0) + kBirthYears + "\n");
  EXPECT_TRUE(mggs_ran(s.best));  // the recorded MGS stays the working MGS
}

TEST(EndToEndMgs, RankCodes) {
  // MGS 6 (scanned: 6 < 7; no warning: 6 >= 5). With X 4 the MGS is first: " 1  ",
  // no console line. With X 10 (> 1.15 * 6 = 6.9) the MGS is second: " 2  ".
  {
    MgsScene s;
    s.mgs_shares(1, 6);
    s.cand(7, "X", 1, 4);
    s.go("rank1");
    EXPECT_EQ(tagged(s.best, 'F', "CALF", " MGS  "),
              s.mgs_line(" 1  ", "MGS", "MGS", "X", kUnk, 30.0, 30.0, 20.0, 0.0));
    EXPECT_EQ(block(s.out, 'F', "CALF").find(" MGS  "), std::string::npos);
    EXPECT_TRUE(mggs_ran(s.best));
  }
  {
    MgsScene s;
    s.mgs_shares(1, 6);
    s.cand(7, "X", 7, 16);
    s.go("rank2");
    EXPECT_EQ(tagged(s.best, 'F', "CALF", " MGS  "),
              s.mgs_line(" 2  ", "MGS", "X", "MGS", kUnk, 30.0, 50.0, 30.0, 0.0));
    EXPECT_EQ(block(s.out, 'F', "CALF"), verdict("X", " MGS  match found", 50.0) +
                                            verdict("MGS", " MGS  match 2nd  ", 30.0) + kBirthYears +
                                            "\n");
  }
}

TEST(EndToEndMgs, DeleteAndFourPlus) {
  // X 6, Y 6, Z 5 or 6: no clear winner (6 < 7) and the MGS is not among them.
  // MGS 3 < 0.25 * 20: "DEL "; MGS 5: " 4+ ".
  for (int shared : {3, 5}) {
    MgsScene s;
    s.mgs_shares(1, shared);
    s.cand(7, "X", 4, 9);
    s.cand(8, "Y", 10, 15);
    s.cand(10, "Z", 15, shared == 3 ? 19 : 20);
    s.go(shared == 3 ? "del" : "4plus");
    const double z = shared == 3 ? 25.0 : 30.0;
    EXPECT_EQ(tagged(s.best, 'F', "CALF", " MGS  "),
              s.mgs_line(shared == 3 ? "DEL " : " 4+ ", "MGS", "X", "Y", "Z", 5.0 * shared, 30.0,
                         30.0, z))
        << shared;
    const std::string only = shared == 3 ? verdict("MGS", " MGS  match only ", 15.0) : "";
    EXPECT_EQ(block(s.out, 'F', "CALF"), only + verdict("X", " MGS  match 1st  ", 30.0) +
                                            verdict("Y", " MGS  match 2nd  ", 30.0) + "\n")
        << shared;
    EXPECT_EQ(mggs_ran(s.best), shared == 5) << shared;  // "DEL " goes to the dam search
  }
}

TEST(EndToEndMgs, SubstituteForAnMgsWithoutHaplotypes) {
  // X 9 >= 0.45 * 20 and > 1.15 * 3 (Y): "SUB ".
  MgsScene s;
  s.cand(7, "X", 1, 9);
  s.cand(8, "Y", 1, 3);
  s.go("sub");
  EXPECT_EQ(tagged(s.best, 'F', "CALF", " MGS  "),
            s.mgs_line("SUB ", "MGS", "X", "Y", kUnk, 0.0, 45.0, 15.0, 0.0));
  EXPECT_EQ(block(s.out, 'F', "CALF"), verdict("X", " MGS  match found", 45.0) +
                                          verdict("Y", " MGS  match 2nd  ", 15.0) + kBirthYears + "\n");
  EXPECT_FALSE(mggs_ran(s.best));  // no typed working MGS: the animal ends here
}

TEST(EndToEndMgs, NoMgsAndNoClearWinner) {
  // X 6 < 7: " 0  ", and no console verdict line without a recorded MGS.
  MgsScene s(false);
  s.cand(7, "X", 1, 6);
  s.cand(8, "Y", 7, 11);
  s.go("zero");
  EXPECT_EQ(tagged(s.best, 'F', "CALF", " MGS  "),
            s.mgs_line(" 0  ", kUnk, "X", "Y", kUnk, 0.0, 30.0, 25.0, 0.0));
  EXPECT_EQ(block(s.out, 'F', "CALF").find(" MGS  "), std::string::npos);
  EXPECT_FALSE(mggs_ran(s.best));
}

TEST(EndToEndMgs, AcceptedWithoutScan) {
  // MGS 7 = 0.35 * 20 exactly: accepted, no MGS line and no console line.
  MgsScene s;
  s.mgs_shares(1, 7);
  s.cand(7, "X", 1, 15);
  s.go("ok");
  EXPECT_EQ(tagged(s.best, 'F', "CALF", " MGS  "), "");
  EXPECT_EQ(block(s.out, 'F', "CALF").find(" MGS  "), std::string::npos);
  EXPECT_TRUE(mggs_ran(s.best));
}

namespace {

std::string extra_line(const std::string& tag, const std::string& code, const std::string& anc,
                       const std::string& r1, const std::string& r2, const std::string& r3, double e,
                       double a, double p1, double p2, double p3) {
  return report_line('M', "CALF", " 0", tag, code, anc, r1, r2, r3, e, a, p1, p2, p3) + "\n";
}

// Sire search: no dam; the recorded sire RSIRE (number 1), when given, shares
// 1..`rec` of the calf's paternal haplotype and is rejected below 12 (60 %).
struct SireScene : Scene {
  int sire = 0;
  explicit SireScene(int rec) {
    if (rec > 0) {
      cand(1, "RSIRE", 1, rec, true);
      sire = 1;
    }
  }
  void go(const std::string& name) {
    calf('M', sire, 0);
    run(name);
  }
  std::string lines() const {
    return tagged(extra, 'M', "CALF", " SIRE ") + tagged(extra, 'M', "CALF", " PGS  ");
  }
};

}  // namespace

TEST(EndToEndSire, FoundAtExactlyEighty) {
  // X shares 16 of 20 = 80.0: found. Without a recorded sire "ADD "; with RSIRE
  // (10 = 50.0, rejected) "FIX ", RSIRE second and his own 50.0 as ancestor.
  {
    SireScene s(0);
    s.cand(7, "X", 1, 16, true);
    s.cand(8, "Y", 1, 9, true);
    s.go("sireadd");
    EXPECT_EQ(s.lines(), extra_line(" SIRE ", "ADD ", kUnk, "X", "Y", kUnk, 90.0, 0.0, 80.0, 45.0, 0.0));
    EXPECT_EQ(tagged(s.best, 'M', "CALF", " MGS  "), "");
  }
  {
    SireScene s(10);
    s.cand(7, "X", 1, 16, true);
    s.cand(8, "Y", 1, 9, true);
    s.go("sirefix");
    EXPECT_EQ(s.lines(),
              extra_line(" SIRE ", "FIX ", "RSIRE", "X", "RSIRE", "Y", 90.0, 50.0, 80.0, 50.0, 45.0));
    EXPECT_EQ(tagged(s.best, 'M', "CALF", " MGS  "), "");
  }
}

TEST(EndToEndSire, RejectedSireBelowEighty) {
  // X 15 = 75.0. RSIRE (10) second: "LOW "; RSIRE (5) behind X, Y, Z: "DEL ". Then
  // the PGS verdict: no PGS, " 0  ", ancestor unknown at 0.0.
  {
    SireScene s(10);
    s.cand(7, "X", 1, 15, true);
    s.go("sirelow");
    EXPECT_EQ(s.lines(),
              extra_line(" SIRE ", "LOW ", "RSIRE", "X", "RSIRE", kUnk, 90.0, 50.0, 75.0, 50.0, 0.0) +
                  extra_line(" PGS  ", " 0  ", kUnk, "X", "RSIRE", kUnk, 45.0, 0.0, 75.0, 50.0, 0.0));
  }
  {
    SireScene s(5);
    s.cand(7, "X", 1, 15, true);
    s.cand(8, "Y", 1, 14, true);
    s.cand(10, "Z", 1, 13, true);
    s.go("siredel");
    EXPECT_EQ(s.lines(),
              extra_line(" SIRE ", "DEL ", "RSIRE", "X", "Y", "Z", 90.0, 25.0, 75.0, 70.0, 65.0) +
                  extra_line(" PGS  ", " 0  ", kUnk, "X", "Y", "Z", 45.0, 0.0, 75.0, 70.0, 65.0));
  }
}

TEST(EndToEndPgs, BestReachesTheSireThreshold) {
  // The sire RSIRE (2) has no haplotypes; his sire PGS (1) shares 8 (40.0). X 16 =
  // 80.0: a " SIRE " line with 45.0, "FIX " and RSIRE as ancestor.
  Scene s;
  s.cand(1, "PGS", 1, 8, true);
  s.p.add('M', 2, 1, 0, "19980101", "RSIRE");
  s.cand(7, "X", 1, 16, true);
  s.calf('M', 2, 0);
  s.run("pgsfix");
  EXPECT_EQ(tagged(s.extra, 'M', "CALF", " SIRE ") + tagged(s.extra, 'M', "CALF", " PGS  "),
            extra_line(" SIRE ", "FIX ", "RSIRE", "X", "PGS", kUnk, 45.0, 40.0, 80.0, 40.0, 0.0));
}
