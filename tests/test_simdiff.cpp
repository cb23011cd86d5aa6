// The fast search against the reference build's program on simulated populations:
// with one thread the reports and standard output are byte for byte the same, and so
// they are with two threads (the loop commits in genotyped-index order). Also with
// the earlier run's files (priors mode) and with a haplotype number too large for
// the 16-bit table, which moves the fast build to 32 bits while reading.
#ifdef TAVREL_SIM

#include <gtest/gtest.h>

#include <fstream>
#include <utility>
#include <string>

#include "e2e.h"

using namespace tavtest;

namespace {

void simulate(const WorkDir& d, const std::string& opts) {
  const std::string cmd = std::string("'") + TAVREL_SIM + "' --quiet --out '" + d.path().string() + "' " + opts;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// Standard output with the lines that show times or the thread count blanked.
std::string stable(const std::string& out) {
  std::string s;
  for (const auto& l : lines_of(out)) {
    const bool varies = l.rfind(" Wall time: ", 0) == 0 || l.rfind(" CPU time (min):", 0) == 0 ||
                        l.rfind(" Maximum number of processors set to", 0) == 0;
    s += (varies ? std::string("<varies>") : l) + "\n";
  }
  return s;
}

struct Result {
  std::string best, extra, out;
};

Result run(const WorkDir& d, const std::string& bin, const std::string& threads) {
  const RunResult r = d.run(threads, bin);
  EXPECT_EQ(r.status, 0) << bin << "\n" << r.out;
  return {d.read("bestmatches"), d.read("bestmatchesEXTRA"), stable(r.out)};
}

void expect_same(const Result& a, const Result& b, const std::string& what) {
  EXPECT_TRUE(a.best == b.best) << what << ": bestmatches differ";
  EXPECT_TRUE(a.extra == b.extra) << what << ": bestmatchesEXTRA differ";
  EXPECT_TRUE(a.out == b.out) << what << ": standard output differs";
}

// `lines`: at least this many report lines, so that the comparison means something.
void compare(const WorkDir& d, size_t lines) {
  const Result ref = run(d, TAVREL_REF_BIN, "1");
  EXPECT_GT(lines_of(ref.best).size() + lines_of(ref.extra).size(), lines);
  expect_same(run(d, TAVREL_BIN, "1"), ref, "one thread");
  expect_same(run(d, TAVREL_BIN, "2"), ref, "two threads");
}

}  // namespace

TEST(SimDiff, FastAndReferenceSearchAgree) {
  // The larger population has enough males and females for the scans that count
  // many candidates at once.
  for (const auto& [seed, animals] : {std::pair{"1", "5000"}, std::pair{"2", "16000"}}) {
    WorkDir d(std::string("simdiff-") + seed);
    simulate(d, std::string("--seed ") + seed + " --animals " + animals + " --genotyped 0.3 --autosomal 90 --xsegments 7");
    compare(d, 500);
  }
}

TEST(SimDiff, PriorsMode) {
  WorkDir d("simdiff-priors");
  simulate(d, "--seed 3 --animals 8000 --generations 2 --genotyped 0.3 --autosomal 70 --xsegments 5 --priors");
  compare(d, 100);
}

TEST(SimDiff, NumberBeyondSixteenBits) {
  WorkDir d("simdiff-wide");
  simulate(d, "--seed 4 --animals 3000 --genotyped 0.3 --autosomal 64 --xsegments 5");
  // The 5th haplotype number of the 500th haplotype line becomes 40000.
  std::string found = d.read("hap.found");
  size_t pos = 0;
  for (int line = 0; line < 3 + 499; ++line) pos = found.find('\n', pos) + 1;
  for (int value = 0; value < 8; ++value) pos = found.find(' ', pos) + 1;
  const size_t end = found.find(' ', pos);
  found.replace(pos, end - pos, "40000");
  d.write("hap.found", found);
  compare(d, 200);
}

// A last haplotype line without its pair: its animal has a genotyped index beyond
// the number of genotypes, is never searched itself, but is a candidate (here the
// recorded dam, rejected, then a female the dam search examines).
TEST(SimDiff, UnpairedLastHaplotypeLine) {
  WorkDir d("simdiff-unpaired");
  d.write("pedigree.file", "F 2 0 0 19990101 D2\nF 4 1 2 20010101 A4\n");
  d.write("hap.list", "1\n\n     50000        1  1  1   1  1   120\n");
  d.write("hap.Xseg", "\n4\n");
  d.write("hap.found", "1\n\n0 0 1\n4 1 3 1 2\n4 2 1 1 3\n2 1 1 1 5\n");
  compare(d, 1);
}

#endif  // TAVREL_SIM
