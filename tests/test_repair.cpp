// tavrel-repair end to end on small hand-worked populations: 40 autosomal segments,
// founders with haplotype numbers of their own (founder k carries k*100 + s on
// segment s in its first haplotype, (k+1)*100 + s in its second), progeny made of
// stated pieces of their parents' haplotypes. Each decision is worked out from the
// segments a pair shares.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "popdir.h"

namespace tavtest {
namespace {

constexpr int kSegs = 41, kAuto = 40;  // segment 41 is X-specific

using Hap = std::vector<int>;

Hap founder(int k) {
  Hap h(kSegs);
  for (int s = 1; s <= kSegs; ++s) h[static_cast<size_t>(s - 1)] = k * 100 + s;
  return h;
}

// a on segments 1..cut, b on the rest.
Hap piece(const Hap& a, const Hap& b, int cut) {
  Hap h(b);
  for (int s = 1; s <= cut; ++s) h[static_cast<size_t>(s - 1)] = a[static_cast<size_t>(s - 1)];
  return h;
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> f;
  std::stringstream ss(line);
  std::string x;
  while (std::getline(ss, x, '\t')) f.push_back(x);
  return f;
}

// changes.tsv by (animal, role).
using Changes = std::map<std::pair<std::string, std::string>, std::vector<std::string>>;
Changes changes(const WorkDir& d) {
  Changes m;
  const auto lines = lines_of(d.read("changes.tsv"));
  for (size_t i = 1; i < lines.size(); ++i) {
    auto f = fields(lines[i]);
    m[{f[0], f[1]}] = f;
  }
  return m;
}

// An empty population on kAuto autosomal segments and one X-specific segment.
Pop small_pop() {
  Pop p;
  p.segs = kSegs;
  p.xseg = kSegs;
  return p;
}

// Writes `p` into `d` and runs tavrel-repair there on one thread: the run in `r`,
// changes.tsv in `c`.
void repair_once(const WorkDir& d, const Pop& p, RunResult& r, Changes& c) {
  p.write(d);
  r = d.run("--threads 1 .", TAVREL_REPAIR);
  ASSERT_EQ(r.status, 0) << r.err;
  c = changes(d);
}

void genotype(PopAnimal& a, Hap h1, Hap h2) {
  a.h1 = std::move(h1);
  a.h2 = std::move(h2);
}

// Founders GS (11) x GD (12) give the bull S (21); unrelated bulls B2 (22), B3 and
// its unlisted clone (23, 24), B4 and its listed clone (25 key, 26), B5 (27, no
// birth date); cows D1..D6 (31..36); calves 41..47, one per decision.
Pop decisions_pop() {
  Pop p = small_pop();
  const Hap f1 = founder(1), f2 = founder(2), f3 = founder(3), f4 = founder(4);
  genotype(p.add('M', 11, 0, 0, "19900101", "GS"), f1, f2);
  genotype(p.add('F', 12, 0, 0, "19900101", "GD"), f3, f4);
  const Hap s1 = piece(f1, f2, 20), s2 = piece(f3, f4, 20);  // S: one haplotype from each parent
  genotype(p.add('M', 21, 11, 12, "19950101", "S"), s1, s2);
  genotype(p.add('M', 22, 0, 0, "19940101", "B2"), founder(5), founder(6));
  genotype(p.add('M', 23, 0, 0, "19940101", "B3"), founder(7), founder(8));
  genotype(p.add('M', 24, 0, 0, "19950101", "B3CLONE"), founder(7), founder(8));
  genotype(p.add('M', 25, 0, 0, "19940101", "B4"), founder(9), founder(10));
  genotype(p.add('M', 26, 0, 0, "19950101", "B4CLONE"), founder(9), founder(10));
  genotype(p.add('M', 27, 0, 0, "00000000", "B5"), founder(11), founder(12));
  for (int d = 0; d < 6; ++d) {
    genotype(p.add('F', 31 + d, 0, 0, "19960101", "D" + std::to_string(d + 1)), founder(13 + 2 * d),
             founder(14 + 2 * d));
  }
  p.clones = {{25, 1}, {26, 2}};
  auto dam_hap = [&](int d) { return piece(founder(13 + 2 * (d - 31)), founder(14 + 2 * (d - 31)), 30); };
  // C1: sire S, dam D1, both recorded.
  genotype(p.add('F', 41, 21, 31, "20000101", "C1"), piece(s1, s2, 10), dam_hap(31));
  // C2: the grandsire GS recorded; the true sire S passed on GD's haplotype on 1-20
  // and GS's on 21-40, so GS shares 20 of 40 segments and S all of them.
  genotype(p.add('F', 42, 11, 32, "20000101", "C2"), piece(s2, s1, 20), dam_hap(32));
  // C3: GS recorded; the true sire, a son of GS and GD without haplotypes, passed
  // on F1 (GS) on 1-20 and F3 (GD) on 21-40: GS and S each share 20.
  genotype(p.add('F', 43, 11, 33, "20000101", "C3"), piece(f1, f3, 20), dam_hap(33));
  // C4: no sire recorded; B2 is the sire.
  genotype(p.add('M', 44, 0, 34, "20000101", "C4"), piece(founder(5), founder(6), 25), dam_hap(34));
  // C5: no sire recorded; B3 is the sire, and so could be its unlisted clone.
  genotype(p.add('F', 45, 0, 35, "20000101", "C5"), piece(founder(7), founder(8), 15), dam_hap(35));
  // C6: no sire recorded; the listed clone of B4 is the sire: the key animal B4.
  genotype(p.add('F', 46, 0, 36, "20000101", "C6"), piece(founder(10), founder(9), 20), dam_hap(36));
  // C7: no sire recorded; B5, without a birth date, is the sire.
  genotype(p.add('F', 47, 0, 31, "20000101", "C7"), piece(founder(11), founder(12), 20), dam_hap(31));
  return p;
}

TEST(Repair, DecisionsOfTheStrictTest) {
  WorkDir d("repair-decisions");
  decisions_pop().write(d);
  const RunResult r = d.run("--passes 0 --threads 1 .", TAVREL_REPAIR);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto c = changes(d);
  struct Want {
    const char *animal, *role, *recorded, *suggested, *action, *note;
  };
  const Want want[] = {
      {"41", "sire", "21", "21", "confirmed", "passes the strict test"},
      {"41", "dam", "31", "31", "confirmed", "passes the strict test"},
      {"21", "sire", "11", "11", "confirmed", "passes the strict test"},
      {"42", "sire", "11", "21", "replaced", "passes the strict test"},
      {"43", "sire", "11", "0", "rejected", "fails the strict test"},
      {"44", "sire", "0", "22", "added", "passes the strict test"},
      {"45", "sire", "0", "0", "ambiguous", "two candidates pass"},
      {"46", "sire", "0", "25", "added", "passes the strict test"},
      {"47", "sire", "0", "0", "ambiguous", "birth order unknown"},
  };
  for (const Want& w : want) {
    SCOPED_TRACE(std::string(w.animal) + " " + w.role);
    const auto it = c.find({w.animal, w.role});
    ASSERT_NE(it, c.end());
    const auto& f = it->second;
    EXPECT_EQ(f[2], w.recorded);
    EXPECT_EQ(f[3], w.suggested);
    EXPECT_EQ(f[4], w.action);
    EXPECT_EQ(f[5], "0");
    EXPECT_EQ(f[14], w.note);
  }
  // The evidence of the replaced grandsire: GS opposes on 20 of 40 segments and
  // shares 20; S opposes on none; no other male shares a number with C2.
  EXPECT_EQ(d.read("changes.tsv").find("42\tsire\t11\t21\treplaced\t0\t0.500\t0.500\t21\t0.000\t1.000\t-\t-\t-\t"
                                       "passes the strict test\t-\n") != std::string::npos,
            true)
      << d.read("changes.tsv");
  // The suggested pedigree: every row in order, only the three adopted sires changed.
  const auto ped = lines_of(d.read("pedigree.suggested"));
  const auto rec = lines_of(d.read("pedigree.file"));
  ASSERT_EQ(ped.size(), rec.size());
  EXPECT_EQ(ped[0], "M 11 0 0 19900101 GS");
  EXPECT_EQ(ped[16], "F 42 21 32 20000101 C2");
  EXPECT_EQ(ped[17], "F 43 0 33 20000101 C3");
  EXPECT_EQ(ped[18], "M 44 22 34 20000101 C4");
  EXPECT_EQ(ped[20], "F 46 25 36 20000101 C6");
  EXPECT_EQ(ped[21], "F 47 0 31 20000101 C7");
  EXPECT_FALSE(d.exists("pedigree.suggested.tmp"));
  EXPECT_NE(r.out.find("sire                                 2         1         1         2         2"),
            std::string::npos)
      << r.out;
}

TEST(Repair, OriginalIdsAndTheSuggestedPedigreeRunsAgain) {
  WorkDir d("repair-ids");
  decisions_pop().write(d);
  d.write("ids.tsv", "number\tidentifier\toriginal\n42\tC2\tDE-0042\n21\tS\tDE-BULL-S\n");
  ASSERT_EQ(d.run("--passes 0 .", TAVREL_REPAIR).status, 0);
  EXPECT_NE(d.read("changes.tsv").find("DE-0042\tsire\t11\tDE-BULL-S\treplaced"), std::string::npos);
  // tavrel runs on the suggested pedigree as it is, and a second repair finds
  // nothing more to change.
  d.write("pedigree.file", d.read("pedigree.suggested"));
  ASSERT_EQ(d.run("1").status, 0);
  ASSERT_EQ(d.run("--passes 0 .", TAVREL_REPAIR).status, 0);
  for (const auto& [key, f] : changes(d)) {
    EXPECT_TRUE(f[4] == "confirmed" || f[4] == "ambiguous") << key.first << " " << key.second << " " << f[4];
  }
}

TEST(Repair, BadInputEndsAsTavrelEnds) {
  WorkDir d("repair-bad");
  Pop p = decisions_pop();
  p.animals[3].num = 11;  // a duplicate animal number in pedigree.file
  p.write(d);
  const RunResult t = d.run("1");
  const RunResult r = d.run("--passes 0 .", TAVREL_REPAIR);
  EXPECT_EQ(t.status, 10);
  EXPECT_EQ(r.status, t.status);
  EXPECT_NE(r.err.find("Duplicate IDs in pedigree.file !"), std::string::npos) << r.err;
  EXPECT_FALSE(d.exists("pedigree.suggested"));
  EXPECT_FALSE(d.exists("changes.tsv"));
  WorkDir m("repair-nopop", false);
  EXPECT_EQ(m.run("--passes 0 .", TAVREL_REPAIR).status, 30);
}

// Dams without haplotypes: DX (61), whose genotyped progeny P1 and P2 (sire T,
// genotyped, so their maternal haplotypes are known on all 40 segments) each carry
// on 30 of 40 segments a haplotype of the bull M (51), and DY (62), whose progeny
// point at M and at M2 (52) on 30 segments each. The maternal haplotypes of all
// four are carried by M on 30 + 30 + 30 = 90, by M2 on 30 and by P2 (a male too) on
// 20 + 40 + 20 = 80 of 160: by one male of the four in 200 / 640 = 0.3125. A right
// sire is set at 0.5 + 0.3125 / 2 = 0.65625, a relative at 0.484375, the cut midway
// at 0.5703. M shares 60 of DX's 80 (0.75) and is adopted; over DY's 80, M and M2
// share 30 each (0.375) and neither is.
TEST(Repair, GrandsireAdoptedOnlyWhenTheProgenyAgree) {
  WorkDir d("repair-mgs");
  Pop p = small_pop();
  const Hap m1 = founder(30), m2 = founder(31), n1 = founder(32), n2 = founder(33), mgd = founder(34),
            other = founder(35);
  genotype(p.add('M', 51, 0, 0, "19900101", "M"), m1, m2);
  genotype(p.add('M', 52, 0, 0, "19900101", "M2"), n1, n2);
  genotype(p.add('M', 55, 0, 0, "19920101", "T"), founder(40), founder(41));
  p.add('F', 61, 0, 0, "19950101", "DX");
  p.add('F', 62, 0, 0, "19950101", "DY");
  const Hap dx = piece(m1, m2, 20);  // DX's haplotype from M
  genotype(p.add('F', 71, 55, 61, "20000101", "P1"), piece(founder(40), founder(41), 20), piece(dx, mgd, 30));
  genotype(p.add('M', 72, 55, 61, "20000101", "P2"), piece(founder(41), founder(40), 20), piece(mgd, dx, 10));
  genotype(p.add('F', 73, 55, 62, "20000101", "Q1"), piece(founder(40), founder(41), 10), piece(dx, other, 30));
  genotype(p.add('F', 74, 55, 62, "20000101", "Q2"), piece(founder(41), founder(40), 30),
           piece(piece(n1, n2, 20), other, 30));
  p.population = "M 90 51 0\nM 91 52 0\n";
  RunResult r;
  Changes c;
  ASSERT_NO_FATAL_FAILURE(repair_once(d, p, r, c));
  const auto dxs = c.find({"61", "sire"});
  ASSERT_NE(dxs, c.end()) << d.read("changes.tsv");
  EXPECT_EQ(dxs->second[3], "51");
  EXPECT_EQ(dxs->second[4], "added");
  EXPECT_EQ(dxs->second[5], "1");
  EXPECT_EQ(dxs->second[9], "0.250");  // opposing: 20 of 80
  EXPECT_EQ(dxs->second[10], "0.750");
  EXPECT_EQ(dxs->second[14], "the candidate shares the maternal haplotype on 0.750 of 80 segments of 2 genotyped progeny");
  EXPECT_EQ(c.count({"62", "sire"}), 0u);
  EXPECT_EQ(lines_of(d.read("pedigree.suggested"))[3], "F 61 51 0 19950101 DX");
  EXPECT_NE(r.out.find("right sire shares 0.656 of the maternal haplotypes, a relative 0.484, any male 0.312"),
            std::string::npos)
      << r.out;
  // tavrel's own passes on top find nothing more, and leave no scratch directory.
  const RunResult t = d.run("--threads 1 --passes 2 .", TAVREL_REPAIR);
  ASSERT_EQ(t.status, 0) << t.err;
  EXPECT_NE(t.out.find("grandsire passes: 1 run of tavrel"), std::string::npos) << t.out;
  EXPECT_EQ(lines_of(d.read("pedigree.suggested"))[3], "F 61 51 0 19950101 DX");
  EXPECT_FALSE(d.exists("repair.scratch"));
}

// What the test of a dam's sire leaves alone. Bulls M (51) and M2 (52) and the
// sire T (55) of all progeny have haplotypes; each progeny's maternal haplotype is
// M's on segments 1-30 (another on 31-40), and M2 carries it on 1-26. Over the
// three males that is (30 + 26) / 120 = 0.4667 a male: a right sire is set at
// 0.7333, a relative at 0.6, the cut at 0.66 (0.45 of the way from a relative
// to a right sire). M shares 0.75, M2 0.65.
// DN (no sire recorded): M is added, 0.10 ahead of M2 (the margin is 0.08). DU
// (recorded sire U without haplotypes): 0.10 is short of the wider margin 0.16, U
// is kept. DW: M is the sire of her recorded dam and left out; M2 is below the cut.
TEST(Repair, GrandsireKeepsWhatItCannotTell) {
  WorkDir d("repair-mgs-keep");
  Pop p = small_pop();
  const Hap m1 = founder(30), m2 = founder(31), other = founder(35);
  const Hap dx = piece(m1, m2, 20);
  genotype(p.add('M', 51, 0, 0, "19800101", "M"), m1, m2);
  genotype(p.add('M', 52, 0, 0, "19800101", "M2"), piece(dx, founder(32), 26), founder(33));
  genotype(p.add('M', 55, 0, 0, "19920101", "T"), founder(40), founder(41));
  p.add('M', 56, 0, 0, "19850101", "U");
  p.add('F', 65, 51, 0, "19880101", "DWD");
  p.add('F', 67, 0, 0, "19950101", "DN");
  p.add('F', 66, 56, 0, "19950101", "DU");
  p.add('F', 64, 0, 65, "19950101", "DW");
  int num = 80;
  for (int dam : {67, 66, 64}) {
    genotype(p.add('F', num++, 55, dam, "20000101", "P" + std::to_string(dam)), piece(founder(40), founder(41), 20),
             piece(dx, other, 30));
  }
  RunResult r;
  Changes c;
  ASSERT_NO_FATAL_FAILURE(repair_once(d, p, r, c));
  const auto dn = c.find({"67", "sire"});
  ASSERT_NE(dn, c.end()) << d.read("changes.tsv");
  EXPECT_EQ(dn->second[3], "51");
  EXPECT_EQ(dn->second[4], "added");
  EXPECT_EQ(dn->second[11], "52");
  EXPECT_EQ(dn->second[13], "0.650");
  EXPECT_EQ(dn->second[14], "the candidate shares the maternal haplotype on 0.750 of 40 segments of 1 genotyped progeny");
  EXPECT_EQ(c.count({"66", "sire"}), 0u) << d.read("changes.tsv");
  EXPECT_EQ(c.count({"64", "sire"}), 0u) << d.read("changes.tsv");
  const auto ped = lines_of(d.read("pedigree.suggested"));
  EXPECT_EQ(ped[5], "F 67 51 0 19950101 DN");
  EXPECT_EQ(ped[6], "F 66 56 0 19950101 DU");
  EXPECT_EQ(ped[7], "F 64 0 65 19950101 DW");
}

// A recorded sire with haplotypes that shares at a relative's level. The dam D's one
// progeny P (sire T) carries as its maternal haplotype what M passed on to D on
// segments 1..mc (another on the rest); the recorded sire R (a son of M) carries it
// on the first `rs` of them. Over the three males a male carries it at
// c = (mc + rs) / 120; a right sire is set at 0.5 + c / 2, a relative at
// 0.25 + 0.75 c, the cut at 0.3625 + 0.6375 c (0.45 of the way).
// - mc 40, rs 30: c 0.583, R at 0.75 is above the cut (0.734); M at 1 is 0.25
//   ahead, more than the wider margin 0.16: M takes R's place.
// - mc 40, rs 35: R at 0.875 (cut 0.761), M only 0.125 ahead: R is kept.
// - mc 30, rs 25: c 0.458, R at 0.625 is above a relative (0.594) but below the
//   cut (0.655); M at 0.75, 0.125 ahead, leads by the margin 0.08 and takes R's
//   place.
TEST(Repair, GrandsireReplacesARecordedRelativeFarBehindOrBelowTheCut) {
  struct Case {
    int mc, rs;
    const char* action;
    const char* sire;
  };
  for (const Case& k : {Case{40, 30, "replaced", "51"}, Case{40, 35, "confirmed", "52"},
                        Case{30, 25, "replaced", "51"}}) {
    SCOPED_TRACE(std::to_string(k.mc) + " " + std::to_string(k.rs));
    WorkDir d("repair-mgs-rel" + std::to_string(k.mc) + "-" + std::to_string(k.rs));
    Pop p = small_pop();
    const Hap m1 = founder(30), m2 = founder(31);
    const Hap dx = piece(m1, m2, 20);  // what M passed on to D
    genotype(p.add('M', 51, 0, 0, "19800101", "M"), m1, m2);
    genotype(p.add('M', 52, 51, 0, "19850101", "R"), piece(dx, founder(32), k.rs), founder(33));
    genotype(p.add('M', 55, 0, 0, "19920101", "T"), founder(40), founder(41));
    p.add('F', 61, 52, 0, "19950101", "D");
    genotype(p.add('F', 71, 55, 61, "20000101", "P"), piece(founder(40), founder(41), 20),
             piece(dx, founder(36), k.mc));
    RunResult r;
    Changes c;
    ASSERT_NO_FATAL_FAILURE(repair_once(d, p, r, c));
    const auto ds = c.find({"61", "sire"});
    ASSERT_NE(ds, c.end()) << d.read("changes.tsv");
    EXPECT_EQ(ds->second[2], "52");
    EXPECT_EQ(ds->second[3], k.sire);
    EXPECT_EQ(ds->second[4], k.action);
    EXPECT_EQ(lines_of(d.read("pedigree.suggested"))[3], std::string("F 61 ") + k.sire + " 0 19950101 D");
  }
}

// Candidates that share much of a dam's progeny's maternal haplotypes without
// being her sire. The dam D (61, dam DD without haplotypes) has one progeny P (sire
// T), whose maternal haplotype is what M (51) passed on to D on segments 1-30.
// Bull O carries it on 1-10.
// - "brother": B, a son of M and DD, carries it on all 40 segments (M's half on
//   1-30, DD's on 31-40). Over M, B, O and T a male carries it at 80 / 160 = 0.5: a
//   right sire is set at 0.75, a relative at 0.625, the cut at 0.681. B shares
//   1.0 but is D's brother and left out; M (0.75) is added, O the runner-up.
// - "son": S, a son of M by another dam, carries it on 1-28: (30 + 28 + 10) / 160
//   = 0.425 a male, right 0.7125, relative 0.569, cut 0.633. M (0.75) is 0.05
//   ahead of S, inside the margin 0.08; but a son and his sire share at a
//   relative's level whichever is D's sire, so S is passed over and M, 0.5 ahead
//   of O, is added.
TEST(Repair, GrandsirePassesOverTheDamsBrotherAndTheBestOnesSon) {
  struct Case {
    const char* name;
    int rel_dam;  // the related bull's dam
    int rel_cut;  // it carries the maternal haplotype on 1..rel_cut, then DD's
    const char* runner_share;
  };
  for (const Case& k : {Case{"brother", 65, 40, "0.250"}, Case{"son", 0, 28, "0.250"}}) {
    SCOPED_TRACE(k.name);
    WorkDir d(std::string("repair-mgs-") + k.name);
    Pop p = small_pop();
    const Hap m1 = founder(30), m2 = founder(31), ddh = founder(34);
    const Hap dx = piece(m1, m2, 20);  // what M passed on to D
    const Hap mat = piece(dx, ddh, 30);  // P's maternal haplotype
    genotype(p.add('M', 51, 0, 0, "19800101", "M"), m1, m2);
    genotype(p.add('M', 53, 51, k.rel_dam, "19900101", "REL"), piece(mat, founder(36), k.rel_cut), m1);
    genotype(p.add('M', 54, 0, 0, "19800101", "O"), piece(mat, founder(37), 10), founder(38));
    genotype(p.add('M', 55, 0, 0, "19920101", "T"), founder(40), founder(41));
    p.add('F', 65, 0, 0, "19850101", "DD");
    p.add('F', 61, 0, 65, "19950101", "D");
    genotype(p.add('F', 71, 55, 61, "20000101", "P"), piece(founder(40), founder(41), 20), mat);
    RunResult r;
    Changes c;
    ASSERT_NO_FATAL_FAILURE(repair_once(d, p, r, c));
    const auto ds = c.find({"61", "sire"});
    ASSERT_NE(ds, c.end()) << d.read("changes.tsv");
    EXPECT_EQ(ds->second[3], "51");
    EXPECT_EQ(ds->second[4], "added");
    EXPECT_EQ(ds->second[10], "0.750");
    EXPECT_EQ(ds->second[11], "54");
    EXPECT_EQ(ds->second[13], k.runner_share);
    EXPECT_EQ(lines_of(d.read("pedigree.suggested"))[5], "F 61 51 65 19950101 D");
  }
}

// A dam's only genotyped progeny whose sire has no haplotypes: its maternal
// haplotype is read through its paternal half-sibs. The dam D (61) has one progeny
// P, by the bull S (56) without haplotypes; P carries S's first haplotype and, as
// its maternal one, what M (51) passed on to D on segments 1-30. With three
// half-sibs, two of which carry S's first haplotype and none P's maternal one, P's
// maternal haplotype is known on all 40 segments: M shares 30 (0.75), O 10 (0.25).
// Over the two males a male carries it at 40 / 80 = 0.5: a right sire is set at
// 0.75, a relative at 0.625, the cut at 0.681, and M is added. With one half-sib
// nothing tells which of P's numbers is S's, and nothing is decided.
TEST(Repair, GrandsireReadsThroughPaternalHalfSibs) {
  for (const int sibs : {3, 1}) {
    SCOPED_TRACE(sibs);
    WorkDir d("repair-mgs-halfsibs" + std::to_string(sibs));
    Pop p = small_pop();
    const Hap m1 = founder(30), m2 = founder(31), s1 = founder(50), s2 = founder(52);
    const Hap mat = piece(piece(m1, m2, 20), founder(34), 30);  // P's maternal haplotype
    genotype(p.add('M', 51, 0, 0, "19800101", "M"), m1, m2);
    genotype(p.add('M', 54, 0, 0, "19800101", "O"), piece(mat, founder(37), 10), founder(38));
    p.add('M', 56, 0, 0, "19900101", "S");
    p.add('F', 61, 0, 0, "19950101", "D");
    genotype(p.add('F', 71, 56, 61, "20000101", "P"), s1, mat);
    const Hap sib_hap[3] = {s1, s2, s1};
    for (int i = 0; i < sibs; ++i) {
      genotype(p.add('F', 72 + i, 56, 0, "20000101", "H" + std::to_string(i)), sib_hap[i], founder(60 + 2 * i));
    }
    RunResult r;
    Changes c;
    ASSERT_NO_FATAL_FAILURE(repair_once(d, p, r, c));
    const auto ds = c.find({"61", "sire"});
    if (sibs == 1) {
      EXPECT_EQ(ds, c.end()) << d.read("changes.tsv");
      EXPECT_EQ(lines_of(d.read("pedigree.suggested"))[3], "F 61 0 0 19950101 D");
      continue;
    }
    ASSERT_NE(ds, c.end()) << d.read("changes.tsv");
    EXPECT_EQ(ds->second[3], "51");
    EXPECT_EQ(ds->second[4], "added");
    EXPECT_EQ(ds->second[11], "54");
    EXPECT_EQ(ds->second[14], "the candidate shares the maternal haplotype on 0.750 of 40 segments of 1 genotyped progeny");
    EXPECT_EQ(lines_of(d.read("pedigree.suggested"))[3], "F 61 51 0 19950101 D");
    EXPECT_NE(r.out.find("right sire shares 0.750 of the maternal haplotypes, a relative 0.625, any male 0.500"),
              std::string::npos)
        << r.out;
  }
}

// The fitted noise follows the simulated imputation noise: a true parent opposes on
// a segment where either animal's number was replaced, unless the replacement is
// one the other animal carries, so the rate lies between the noise and twice it.
TEST(Repair, CalibrationFollowsTheNoiseLevel) {
  for (const char* noise : {"0.005", "0.02"}) {
    SCOPED_TRACE(noise);
    WorkDir d(std::string("repair-cal") + noise);
    const std::string sim = std::string(TAVREL_SIM) + " --out '" + d.path().string() +
                            "' --animals 1500 --genotyped 0.5 --imputed 0 --recomb 0 --seed 5 --quiet --noise " + noise;
    ASSERT_EQ(std::system(sim.c_str()), 0);
    const RunResult r = d.run("--passes 0 .", TAVREL_REPAIR);
    ASSERT_EQ(r.status, 0) << r.err;
    const size_t at = r.out.find("strict test, genotyped pairs:");
    ASSERT_NE(at, std::string::npos) << r.out;
    const size_t nz = r.out.find("noise ", at);
    const double fitted = std::stod(r.out.substr(nz + 6));
    const double level = std::stod(noise);
    EXPECT_GT(fitted, level);
    EXPECT_LT(fitted, 2 * level);
  }
}

}  // namespace
}  // namespace tavtest
