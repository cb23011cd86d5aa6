// The round trip: a simulated population exported with tavrel-sim --vcf and read back
// by tavrel-import gives tavrel the same reports, byte for byte, as the simulator's
// own working directory. The haplotype numbers differ (the simulator numbers its
// catalogue in the order the strings arose, the import by frequency), but every
// score compares numbers only for equality within a segment, so with the same
// segments, identifiers, row order and genotyped order the reports are the same.
// The import's files are the same for any thread count.
#include <gtest/gtest.h>

#include "e2e.h"
#include "importrun.h"

using namespace tavtest;

#if defined(TAVREL_IMPORT) && defined(TAVREL_SIM)

namespace {

// The import of the export PREFIX (p) into `work`.
std::string import_args(const std::string& p, const std::string& threads) {
  return "--vcf '" + p + ".vcf.gz' --pedigree '" + p + ".pedigree.csv' --population '" + p + ".population.csv' --imputed '" +
         p + ".imputed.txt' --clones '" + p + ".clones.txt' --segments '" + p + ".segments.txt' --quiet --threads " + threads +
         " --out work";
}

}  // namespace

TEST(ImportRoundTrip, SameReportsAsTheSimulatorsDirectory) {
  WorkDir sim("imp-rt-sim");
  const std::string exp = simulate_export(sim);
  ASSERT_NE(exp, "");

  WorkDir one("imp-rt-1", false), three("imp-rt-3", false);
  RunResult r = run_import(one, import_args(exp, "1"));
  ASSERT_EQ(r.status, 0) << r.err;
  r = run_import(three, import_args(exp, "3"));
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* f : {"pedigree.file", "hap.list", "hap.Xseg", "hap.found", "hap.filled", "clone.keys", "ids.tsv",
                        "segments.txt", "import.log", "../pedigrees.txt"}) {
    EXPECT_EQ(one.read(f), three.read(f)) << f << " differs between one and three threads";
  }
  // Same rows, identifiers and genotyped order as the simulator's files.
  const auto simped = lines_of(sim.read("pedigree.file")), imped = lines_of(one.read("pedigree.file"));
  ASSERT_EQ(simped.size(), imped.size());
  for (size_t i = 0; i < simped.size(); ++i) {
    ASSERT_EQ(simped[i].substr(simped[i].rfind(' ')), imped[i].substr(imped[i].rfind(' '))) << "row " << i + 1;
  }
  EXPECT_EQ(sim.read("hap.Xseg"), one.read("hap.Xseg"));
  EXPECT_EQ(sim.read("clone.keys").empty(), one.read("clone.keys").empty());

  // The same file cut short: a clear message, and no working directory.
  {
    const std::string vcf = WorkDir::slurp(exp + ".vcf.gz");
    sim.write("../cut.vcf.gz", vcf.substr(0, vcf.size() / 2));
    WorkDir cut("imp-rt-cut", false);
    std::string args = import_args(exp, "2");
    args.replace(args.find("exp.vcf.gz"), 10, "cut.vcf.gz");
    const RunResult c = run_import(cut, args);
    EXPECT_EQ(c.status, 3);
    EXPECT_NE(c.err.find("cut.vcf.gz: the end-of-file marker is missing: the file is truncated"), std::string::npos) << c.err;
    EXPECT_FALSE(cut.exists("pedigree.file"));
  }

  const RunResult a = sim.run("1"), b = one.run("1");
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(b.status, 0);
  for (const char* f : {"bestmatches", "bestmatchesEXTRA"}) {
    EXPECT_GT(lines_of(sim.read(f)).size(), 50u) << f;
    EXPECT_TRUE(sim.read(f) == one.read(f)) << f << " differs after the round trip";
  }
}

#endif

#if defined(TAVREL_IMPORT)
// The example the README shows: its two commands give reports with the herd book's IDs.
TEST(ImportRoundTrip, ShippedExample) {
  WorkDir d("imp-example", false);
  const std::string ex = (fs::path(TAVREL_TESTDATA).parent_path().parent_path() / "examples" / "import").string() + "/";
  const RunResult r = run_import(d, "--vcf '" + ex + "genotypes.vcf.gz' --pedigree '" + ex + "pedigree.csv' --imputed '" + ex +
                                        "imputed.txt' --out work");
  ASSERT_EQ(r.status, 0) << r.err;
  const RunResult t = d.run("2");
  ASSERT_EQ(t.status, 0) << t.out;
  const auto best = lines_of(d.read("bestmatches"));
  ASSERT_GT(best.size(), 10u);
  EXPECT_EQ(best[1].substr(2, 3), "HOL") << best[1];
}
#endif
