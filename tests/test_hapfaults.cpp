// Haplotype inputs end to end: faulty inputs end the run with their message and
// status before anything is stored out of bounds; a rerun lists the new haplotype
// animals.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "e2e.h"

using namespace tavtest;

namespace {

// Builds one fixed-width hap.list record: the haplotype number fills columns 21-30, and the block,
// segment, position and length fields plus a space bring the allele digits to column 59, the
// column named by the "allele" case. Position is always the segment times 100.
std::string L(int hap, int block, int seg, int len = 1, const std::string& digits = "1") {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%10s%10s%10d%3d%3d%7d%8d%6d ", "50000", "100000", hap, 1, block, seg,
                seg * 100, len);
  return buf + digits + "\n";
}

// A catalogue with selector 1 and one haplotype of length 1 on each of segments 1 to 3 of block 1,
// the sizes every fault message below is checked against.
const std::string kList3 = "1\ntitle\n" + L(1, 1, 1) + L(1, 1, 2) + L(1, 1, 3);
// Gives animal 101 both haplotype lines, each listing the numbers 1 2 3 for its 3 segments.
const std::string kFound = "1\nt\n0 0 1\n101 1 1 3 1 2 3\n101 2 1 3 1 2 3\n";

// Animals 101 and 102; 101 is genotyped on 3 segments; segments 1..3 autosomal.
std::map<std::string, std::string> base_files() {
  // The hap.Xseg value 4 makes segments 1 to 3 autosomal, matching the 3 segments of kList3; 102
  // has a pedigree but no haplotypes.
  return {{"pedigree.file", "M 101 0 0 20000101 A101\nM 102 0 0 20000101 A102\n"},
          {"hap.list", kList3},
          {"hap.Xseg", "x\n4\n"},
          {"hap.found", kFound},
          {"hap.filled", "t\nt\n101 1\n"}};
}

// One run of the binary: its name keys the work directory, its files override the base set, and
// status and message are what the run must produce.
struct Case {
  const char* name;
  std::map<std::string, std::string> files;  // replaces the base file of that name
  int status;
  // Checked with a newline on each side, so a match inside a longer line does not count.
  std::string message;  // a whole console line
};

}  // namespace

TEST(HapFaults, EndWithMessageAndStatus) {
  // Only 101 has a prior pedigree, so a prior haplotype line for 999 or 102 has nothing to meet.
  const std::string priors_ped = "M 101 0 0 20000101 A101\n";
  const Case cases[] = {
      // A line below the selector after the skip point was not seen by the sizes.
      {"hapno", {{"hap.list", "2\nt\n" + L(1, 2, 1) + L(1, 2, 1) + L(1, 2, 2) + L(1, 2, 3) + L(5, 1, 1)}}, 3,
       " tavrel: input error in hap.list line 7: haplotype number 5 is outside 1..1 (the sizes found in the "
       "selected blocks)"},
      {"segment", {{"hap.list", "2\nt\n" + L(1, 2, 1) + L(1, 2, 2) + L(1, 2, 3) + L(1, 1, 9)}}, 3,
       " tavrel: input error in hap.list line 6: segment 9 is outside 1..3 (the sizes found in the selected "
       "blocks)"},
      {"maxlen", {{"hap.list", "2\nt\n" + L(1, 2, 1) + L(1, 2, 2) + L(1, 2, 3) + L(1, 1, 1, 5, "12345")}}, 3,
       " tavrel: input error in hap.list line 6: length 5 is above 1 (the greatest length found in the "
       "selected blocks)"},
      {"len9999", {{"hap.list", kList3 + L(1, 1, 2, 10000, "1")}}, 3,
       " tavrel: input error in hap.list line 6: length 10000 is above 9999"},
      {"listnum", {{"hap.list", kList3 + "     50000    100000       1x  1  1      1\n"}}, 3,
       " tavrel: input error in hap.list line 6: haplotype number (columns 21-30) is not a number"},
      {"allele", {{"hap.list", kList3 + L(1, 1, 2, 1, "x")}}, 3,
       " tavrel: input error in hap.list line 6: allele digit in column 59 is not a number"},
      {"noxseg", {{"hap.Xseg", "only a title\n"}}, 3,
       " tavrel: input error in hap.Xseg: the first X-specific segment is missing (it belongs on line 2)"},
      {"xsegnum", {{"hap.Xseg", "x\nfour\n"}}, 3,
       " tavrel: input error in hap.Xseg line 2: 'four' is not a number (or does not fit 32 bits)"},
      {"xsegwide", {{"hap.Xseg", "x\n5\n"}}, 3,
       " tavrel: input error in hap.Xseg line 2: the first X-specific segment 5 makes segments 1 to 4 "
       "autosomal, but the haplotype list has only 3 segments"},
      {"pnt", {{"hap.found", kFound + "102 3 1 3 1 2 3\n"}}, 3,
       " tavrel: input error in hap.found line 6: pnt 3 is not 1 or 2"},
      {"negative", {{"hap.found", kFound + "102 1 1 -1\n"}}, 3,
       " tavrel: input error in hap.found line 6: segment count -1 is negative"},
      {"toolong", {{"hap.found", kFound + "102 1 1 4 1 2 3 4\n"}}, 3,
       " tavrel: input error in hap.found line 6: the line carries 4 haplotype numbers, more than the 3 "
       "segments of the haplotype list"},
      {"foundnum", {{"hap.found", kFound + "102 1 1 3 1 2.5 3\n"}}, 3,
       " tavrel: input error in hap.found line 6: '2.5' is not a number (or does not fit 32 bits)"},
      {"noped11", {{"hap.found", kFound + "999 1 1 3 1 2 3\n"}}, 11,
       " Pedigree not found for haplotype in hap.found!       999"},
      {"noped12",
       {{"pedigree.priors", priors_ped}, {"hap.listpriors", kList3}, {"hap.foundpriors", "1\nt\n0 0 1\n999 1 1 3 1 2 3\n"}},
       12,
       " Pedigree not found for haplotype in foundpriors       999"},
      {"noped13", {{"hap.filled", "t\nt\n101 1\n999 1\n"}}, 13,
       " Pedigree not found for animal in hap.filled!       999"},
      {"nohap14", {{"hap.filled", "t\nt\n101 1\n102 0\n102 2\n"}}, 14,
       " hap.found missing for animal in hap.filled!       102"},
      {"nohap14p",
       {{"pedigree.priors", priors_ped}, {"hap.listpriors", kList3}, {"hap.filledpriors", "t\nt\n102 5\n"}},
       14,
       " hap.found missing for animal in hap.filledpriors!       102"},
  };
  // Each case gets a working directory of its own, so no file left by one case reaches the next.
  for (const Case& c : cases) {
    WorkDir d(std::string("hapfault-") + c.name);
    auto files = base_files();
    // An override replaces the base file of the same name; a name not in the base set, such as
    // pedigree.priors, is added.
    for (const auto& [name, text] : c.files) files[name] = text;
    for (const auto& [name, text] : files) d.write(name, text);
    RunResult r = d.run("1");
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_NE(r.out.find("\n" + c.message + "\n"), std::string::npos) << c.name << "\n" << r.out;
    // The threaded loop must never start, so each fault ends the run during input reading.
    EXPECT_EQ(r.out.find("Start threaded loop"), std::string::npos) << c.name;
    // All messages go to the console output; standard error stays empty even on failure.
    EXPECT_EQ(r.err, "") << c.name;
  }
}

// Each input here is valid, however odd it looks: the run must finish with status 0 and the normal
// completion line.
TEST(HapFaults, SoundInputsThatLookOdd) {
  const Case cases[] = {
      // No animal has haplotypes: the segment count of the list does not matter.
      {"nohaps", {{"hap.found", ""}, {"hap.filled", ""}, {"hap.Xseg", "x\n50\n"}}, 0, "          0 number of genotypes (including imputed)"},
      // The last line is shorter than the autosomal segments: the rest reads 0.
      {"shortlast", {{"hap.found", kFound + "102 1 1 3 1 2 3\n102 2 1 2 1 2\n"}}, 0,
       "          2 number of genotypes (including imputed)"},
      // A lone last line gets an index of its own beyond ngeno.
      {"oddline", {{"hap.found", kFound + "102 1 1 3 3 2 1\n"}}, 0,
       "          1 number of genotypes (including imputed)"},
      // A catalogue with fewer segments than the echo shows.
      {"twosegs", {{"hap.list", "1\nt\n" + L(1, 1, 1) + L(1, 1, 2)}, {"hap.Xseg", "x\n3\n"},
                   {"hap.found", "1\nt\n0 0 1\n101 1 1 2 8 9\n101 2 1 1 7\n"}}, 0,
       "       101   2     1        7      9      0      0      0"},
  };
  for (const Case& c : cases) {
    WorkDir d(std::string("hapodd-") + c.name);
    auto files = base_files();
    for (const auto& [name, text] : c.files) files[name] = text;
    for (const auto& [name, text] : files) d.write(name, text);
    RunResult r = d.run("1");
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find("\n" + c.message + "\n"), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find("Program tavrel completed normally"), std::string::npos) << c.name;
    EXPECT_EQ(r.err, "") << c.name;
  }
}

TEST(HapRerun, NewHaplotypeAnimalsAndTheirLines) {
  WorkDir d("haprerun");
  auto files = base_files();
  // The base files are written first so that the writes below replace pedigree.file, hap.list and
  // hap.found.
  for (const auto& [name, text] : files) d.write(name, text);
  d.write("pedigree.file", "M 101 0 0 20000101 A101\nM 102 0 0 20000101 A102\nM 103 0 0 20000101 A103\n");
  d.write("pedigree.priors", "M 101 0 0 20000101 A101\n");
  d.write("hap.listpriors", kList3);
  d.write("hap.list", "not read in a rerun\n");
  // 101 is in both haplotype files, 102 and 103 only in this run's.
  d.write("hap.found", kFound + "103 1 1 3 4 5 6\n103 2 1 3 4 5 6\n102 1 1 3 7 8 9\n102 2 1 3 7 8 9\n");
  // Only 101 appears among the prior haplotypes, so 102 and 103 are the new ones.
  d.write("hap.foundpriors", "1\nt\n0 0 1\n101 1 1 3 1 2 3\n101 2 1 3 1 2 3\n");
  d.write("hap.filled", "t\nt\n101 1\n");
  d.write("hap.filledpriors", "t\nt\n103 2\n");
  RunResult r = d.run("1");
  ASSERT_EQ(r.status, 0) << r.out;
  // 102 comes before 103 here although hap.found lists 103 first, so this order does not follow
  // the order of lines in hap.found.
  EXPECT_EQ(d.read("NewAnimHap"), id17("A102") + "\n" + id17("A103") + "\n");
  // The block must appear unbroken and in this order; it stops at "Wall time: " because the time
  // after it changes from run to run.
  const std::string want =
      "          1 records read from hap.filled (unit 27)\n"
      "\n"
      "\n"
      " Read hap.filledpriors\n"
      "\n"
      "\n"
      " Write all new haplotype animals\n"
      "\n"
      "\n"
      "          2 new animal haplotypes based on diffs in hap.found\n"
      "\n"
      "          0 records read from clone.keys\n"
      "\n"
      " Wall time: ";
  EXPECT_NE(r.out.find(want), std::string::npos) << r.out;
  // 8 is the 6 lines of hap.found plus the 2 of hap.foundpriors; 4 is the number of genotypes
  // reported for that input.
  EXPECT_NE(r.out.find("          8 records read from hap.found and hap.foundpriors\n"
                       "          4 number of genotypes (including imputed)\n"),
            std::string::npos);
  EXPECT_EQ(r.err, "");
}
