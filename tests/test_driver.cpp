// The run as a whole: console sequence, thread argument, fatal statuses.
#include <gtest/gtest.h>

#include "e2e.h"
#include "run/driver.h"

using namespace tavtest;

// The cases show that parse_thread_arg reads at most the first two characters. "100" gives 10,
// "05" gives 5, and "1x" is refused. "0" and "-3" parse successfully; the run itself refuses them
// with status 2, as NoArgumentHintAndBadArgument checks.
TEST(ThreadArg, FirstTwoCharacters) {
  struct Case {
    const char* arg;
    bool ok;
    int v;
  } cases[] = {{"5", true, 5}, {"20", true, 20}, {"100", true, 10}, {"05", true, 5},
               {"0", true, 0}, {"-3", true, -3}, {"x", false, 0},  {"1x", false, 0}};
  for (const auto& c : cases) {
    // Starting from -99 means a parse that reports success without storing a value fails the
    // comparison below.
    int v = -99;
    EXPECT_EQ(tav::parse_thread_arg(c.arg, v), c.ok) << c.arg;
    // The value is compared only on success; the test sets no expectation for v after a refused
    // argument.
    if (c.ok) {
      EXPECT_EQ(v, c.v) << c.arg;
    }
  }
}

namespace {

// Console output with the two time-dependent lines blanked.
std::string stable(const std::string& out) {
  // The time lines are replaced by placeholders rather than dropped, so their count and position
  // still take part in the comparison. Every kept line gets a newline, even a last line that had
  // none.
  std::string s;
  for (const auto& l : lines_of(out)) {
    if (l.rfind(" Wall time: ", 0) == 0) {
      s += " Wall time: <time>\n";
    } else if (l.rfind(" CPU time (min):", 0) == 0) {
      s += " CPU time (min):<cpu>\n";
    } else {
      s += l + "\n";
    }
  }
  return s;
}

}  // namespace

TEST(Run, EmptyWorkingDirectory) {
  // Only hap.Xseg must hold its value; every other input is missing.
  WorkDir d("empty");
  d.write("hap.Xseg", "title\n3\n");
  RunResult r = d.run("1");
  EXPECT_EQ(r.status, 0);
  const std::string want =
      " Output from tavrel\n"
      "\n"
      "\n"
      " Maximum number of processors set to            1\n"
      "\n"
      " Wall time: <time>\n"
      "\n"
      " Read pedigree.file to get size of arrays\n"
      "\n"
      "          0 records in pedigree.file\n"
      "          0 records in pedigree.priors\n"
      "\n"
      " Allocate arrays\n"
      "\n"
      "\n"
      " Initialization\n"
      "\n"
      "\n"
      "\n"
      " Read pedigree.file\n"
      "\n"
      "          0 records read from pedigree file\n"
      "\n"
      " Read pedigree.priors\n"
      "\n"
      "          0 records read from pedigree file and pedigree priors\n"
      "\n"
      " Hash parents and write all new pedigree animals\n"
      "\n"
      "          0 records read from pedigrees.txt\n"
      "\n"
      " Read haplotype list\n"
      "\n"
      "\n"
      " maxhap maxlen segs =          0         0         0\n"
      "\n"
      " X-specific chromosome segments start at          3\n"
      "\n"
      "  hapfreq  totfreq        hap# chro segment locus length\n"
      "          0 records read from hap.list/hap.listpriors\n"
      "\n"
      " Read animal haplotypes\n"
      "\n"
      "\n"
      "       ID  pnt segments  1st 5 haplotypes\n"
      "          0 records read from hap.found (unit 26)\n"
      "\n"
      "          0 records read from hap.found and hap.foundpriors\n"
      "          0 number of genotypes (including imputed)\n"
      "\n"
      "    0.00% max homoxygosity for animal          0\n"
      "\n"
      " Read hap.filled\n"
      "\n"
      "          0 records read from hap.filled (unit 27)\n"
      "\n"
      "\n"
      "          0 records read from clone.keys\n"
      "\n"
      " Wall time: <time>\n"
      "\n";
  // Only the opening and the tail are compared. The part between the second wall time line and the
  // threaded loop goes unchecked.
  EXPECT_EQ(stable(r.out).substr(0, want.size()), want);
  EXPECT_NE(r.out.find("\n Program tavrel completed normally\n"), std::string::npos);
  const std::string tail =
      " Start threaded loop\n"
      "\n"
      "          0 records searched for MGS/MGGS\n"
      "\n"
      " CPU time (min):<cpu>\n"
      " Wall time: <time>\n"
      "\n"
      " Program tavrel completed normally\n";
  const std::string s = stable(r.out);
  // Without this guard, s.size() - tail.size() would wrap around as an unsigned value and substr
  // would throw out_of_range.
  ASSERT_GE(s.size(), tail.size());
  EXPECT_EQ(s.substr(s.size() - tail.size()), tail);
  // Only hap.Xseg was written, so the inputs found here were created by the run itself, next to
  // the two reports.
  for (const char* f : {"pedigree.file", "pedigree.priors", "clone.keys", "hap.list", "hap.found",
                        "hap.filled", "hap.Xseg", "bestmatches", "bestmatchesEXTRA"}) {
    EXPECT_TRUE(d.exists(f)) << f;
  }
  // With no pedigree records there are no new animals, and neither of these files is written.
  EXPECT_FALSE(d.exists("NewAnimPed"));
  EXPECT_FALSE(d.exists("hap.listpriors"));
}

TEST(Run, NoArgumentHintAndBadArgument) {
  WorkDir d("args");
  d.write("hap.Xseg", "title\n1\n");
  // With no argument the run still succeeds, and it prints the hint about the thread count.
  RunResult r = d.run();
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(" To control max threads, run with e.g.:    tavrel 20\n\n"), std::string::npos);
  // Each of these arguments ends the run with status 2 before the completion line is printed.
  for (const char* bad : {"0", "-1", "ab"}) {
    RunResult b = d.run(bad);
    EXPECT_EQ(b.status, 2) << bad;
    EXPECT_NE(b.out.find("thread count must be a positive number"), std::string::npos);
    EXPECT_EQ(b.out.find("completed normally"), std::string::npos);
  }
}

TEST(Run, FatalStatuses) {
  {
    WorkDir d("nopop", false);
    // This directory has no ../pedigrees.txt, and the run stops with status 30.
    RunResult r = d.run("1");
    EXPECT_EQ(r.status, 30);
    EXPECT_NE(r.out.find(" File ../pedigrees.txt is missing\n"), std::string::npos);
  }
  {
    WorkDir d("dup");
    // ID 10 appears in rows 1 and 3, so the run ends with status 10 and prints the repeated key.
    d.write("pedigree.file", "M 10 0 0 20100101 A\nF 11 0 0 20100101 B\nM 10 0 0 20100101 C\n");
    RunResult r = d.run("1");
    EXPECT_EQ(r.status, 10);
    EXPECT_NE(r.out.find(" Duplicate IDs in pedigree.file !        10\n"), std::string::npos);
  }
  {
    WorkDir d("limit");
    // Key 100000000 is above the accepted range. The run prints the two keys, exits with status 0,
    // but never prints the completion line.
    d.write("pedigree.file", "M 99999999 0 0 20100101 A\nF 100000000 0 0 20100101 B\n");
    RunResult r = d.run("1");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\n  100000000  99999999 increase size of maxkey\n"), std::string::npos);
    EXPECT_EQ(r.out.find("completed normally"), std::string::npos);
  }
  {
    WorkDir d("badnum");
    d.write("pedigree.file", "M 10 0 0 20100101 A\nF 1x 0 0 20100101 B\n");
    RunResult r = d.run("1");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find("input error in pedigree.file line 2: '1x' is not a number"),
              std::string::npos);
  }
  {
    WorkDir d("badyear");
    d.write("pedigree.file", "M 10 0 0 -0100101 A\n");
    RunResult r = d.run("1");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find("input error in pedigree.file line 1"), std::string::npos);
  }
}

TEST(Run, PriorsNewAnimalsAndLinking) {
  WorkDir d("priors");
  // Row 2 names row 3 as its dam, which follows it: reported and dropped. Animal 10
  // stands in both files, 11 only in pedigree.file; 40 only in pedigree.priors.
  d.write("pedigree.file",
          "M 10 0 0 20100101 BULL10\n"
          "F 11 10 12 20120101 COW11\n"
          "F 12 0 0 20090101 COW12\n");
  d.write("pedigree.priors", "M 10 0 0 20100101 BULL10\nM 40 0 0 20000101 OLD40\n");
  d.write("hap.Xseg", "title\n1\n");
  RunResult r = d.run("1");
  EXPECT_EQ(r.status, 0);
  // COW11 and COW12 appear only in pedigree.file, so both are new, in file order. BULL10 also
  // appears in pedigree.priors and is not listed.
  EXPECT_EQ(d.read("NewAnimPed"), id17("COW11") + "\n" + id17("COW12") + "\n");
  EXPECT_NE(r.out.find(" progeny " + id17("COW11") + " must follow parent " + id17("COW12") +
                       " in pedigree.file\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("\n          2 new animal pedigrees\n"), std::string::npos);
  // The count is 5 because 3 pedigree.file rows plus 2 pedigree.priors rows are read, with animal
  // 10 counted in both.
  EXPECT_NE(r.out.find("          5 records read from pedigree file and pedigree priors\n"),
            std::string::npos);
  // This file was not written by the test, so the run creates it.
  EXPECT_TRUE(d.exists("hap.foundpriors"));
}
