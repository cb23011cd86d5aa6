// tavrel-import --earlier: a second import that continues the numbers of an earlier
// one (animals, segments, haplotypes), so that the earlier directory's files serve as
// the priors files of a rerun, and tavrel searches only the animals with new
// haplotypes. Hand-worked files on a small case, the inputs that do not fit an
// earlier import, and a simulated population whose rerun gives the reports of the
// same rerun made from the simulator's own files.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e.h"
#include "importrun.h"

using namespace tavtest;

#ifdef TAVREL_IMPORT

namespace {

const char kVcf[] =
    "##fileformat=VCFv4.2\n"
    "##contig=<ID=1,length=1000>\n"
    "##contig=<ID=X,length=1000>\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\tS1\n"
    "1\t100\t.\tA\tG\t.\tPASS\t.\tGT\t0|1\t0|0\t0|0\n"
    "1\t200\t.\tC\tT\t.\tPASS\t.\tGT\t0|1\t0|1\t1|1\n"
    "1\t300\t.\tA\tG\t.\tPASS\t.\tGT\t1|1\t1|0\t0|0\n"
    "1\t400\t.\tA\tG\t.\tPASS\t.\tGT\t0|0\t0|1\t0|1\n"
    "X\t500\t.\tA\tG\t.\tPASS\t.\tGT\t1\t1|1\t0\n"
    "X\t600\t.\tA\tG\t.\tPASS\t.\tGT\t0\t1|1\t1\n";

// The earlier herd book: S1, D1 and their son A (B's genotypes are in the VCF but
// she has no record yet, so they are not used).
const char kOldPedigree[] =
    "animal,sire,dam,sex,birth_date\n"
    "A,S1,D1,1,2015-03-03\n"
    "S1,0,NA,1,2010-01-01\n"
    "D1,,.,2,2011-02-02\n";

// The later one: B is added, and D1 has got a sire, N, who is new.
const char kPedigree[] =
    "animal,sire,dam,sex,birth_date\n"
    "A,S1,D1,1,2015-03-03\n"
    "B,S1,D1,2,2016-04-04\n"
    "S1,0,NA,1,2010-01-01\n"
    "D1,N,.,2,2011-02-02\n"
    "N,0,0,1,2005-01-01\n";

// hap.found of the rerun below, worked out by hand.
const char kFound[] =
    "1\nhaplotypes of the genotyped animals (tavrel-import)\n0 0 1 0\n"
    "3 1 1 3 2 1 1\n"
    "3 2 1 3 3 1 1\n"
    "5 1 1 3 2 1 3\n"
    "5 2 1 3 1 3 3\n"
    "1 1 1 3 1 2 2\n"
    "1 2 1 3 1 3 2\n";

// Writes the inputs beside `d`, makes the earlier import in ../old/work, lets `damage`
// change it, and runs the import with --earlier old/work into `d`.
RunResult import_twice(const WorkDir& d, const std::string& vcf, const std::string& opts = "",
                       const std::function<void(const WorkDir&)>& damage = nullptr) {
  d.write("../in.vcf", kVcf);
  d.write("../new.vcf", vcf);
  d.write("../old.csv", kOldPedigree);
  d.write("../ped.csv", kPedigree);
  const RunResult old = run_import(d, "--vcf in.vcf --pedigree old.csv --out old/work --markers 2 --quiet");
  EXPECT_EQ(old.status, 0) << old.err;
  if (damage) damage(d);
  return run_import(d, "--vcf new.vcf --pedigree ped.csv --out work --earlier old/work --quiet " + opts);
}

}  // namespace

// Worked out by hand. Earlier import: rows and numbers S1 1, D1 2, A 3; samples A, S1.
// Segment 1: S1's 01 twice, A's 00 and 11 -> 01 1, 00 2, 11 3. Segment 2: A's 10
// twice, S1's 00 and 01 -> 10 1, 00 2, 01 3. X: A's haploid 10 and S1's haploid 01,
// twice each -> 10 1 (first seen), 01 2.
// The rerun: N must come before D1, so the rows are S1, N, D1, A, B; S1, D1, A keep
// 1, 2, 3, and the new ones are numbered in row order, N 4, B 5. B carries 00 and 01
// on segment 1, 10 and 01 on segment 2: all numbered before. On the X she carries 11
// twice, so 10, 11 and 01 are now seen twice each: numbered afresh, 11 would take 2;
// it is new and follows the earlier numbers, 3, and 01 keeps 2.
TEST(ImportEarlier, NumbersGoOnFromTheEarlierImport) {
  WorkDir d("imp-earlier", false);
  const RunResult r = import_twice(d, kVcf);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(d.read("pedigree.file"),
            "M 1 0 0 20100101 S1\n"
            "M 4 0 0 20050101 N\n"
            "F 2 4 0 20110202 D1\n"
            "M 3 1 2 20150303 A\n"
            "F 5 1 2 20160404 B\n");
  EXPECT_EQ(d.read("ids.tsv"), "number\tidentifier\toriginal\n1\tS1\tS1\n2\tD1\tD1\n3\tA\tA\n4\tN\tN\n5\tB\tB\n");
  const std::string head = "1\nhaplotypes of the genotyped animals (tavrel-import)\n0 0 1 0\n";
  EXPECT_EQ(d.read("hap.found"), kFound);
  const auto list = lines_of(d.read("hap.list"));
  ASSERT_EQ(list.size(), 11u);
  EXPECT_EQ(list[2], "   0.50000   0.50000         1  1  1      1       1     2 12");
  EXPECT_EQ(list[8], "   0.33333   0.33333         1  2  1      3       5     2 21");
  EXPECT_EQ(list[9], "   0.33333   0.66667         2  2  1      3       5     2 12");
  EXPECT_EQ(list[10], "   0.33333   1.00000         3  2  1      3       5     2 22");
  // Chromosome, first and last position, markers, and a fingerprint of the markers.
  const auto segs = lines_of(d.read("segments.txt"));
  ASSERT_EQ(segs.size(), 5u);
  EXPECT_EQ(segs[2].substr(0, 12), "1 100 200 2 ");
  EXPECT_EQ(segs[3].substr(0, 12), "1 300 400 2 ");
  EXPECT_EQ(segs[4].substr(0, 12), "X 500 600 2 ");
  for (size_t i = 2; i < segs.size(); ++i) {
    EXPECT_EQ(segs[i].size(), 12u + 16u);
    EXPECT_EQ(segs[i].find_first_not_of("0123456789abcdef", 12), std::string::npos) << segs[i];
  }
  // The earlier run's files, as tavrel's rerun reads them: its own pedigree,
  // haplotypes and codes, and the whole catalogue (the rerun reads no other).
  EXPECT_EQ(d.read("pedigree.priors"), "M 1 0 0 20100101 S1\nF 2 0 0 20110202 D1\nM 3 1 2 20150303 A\n");
  EXPECT_EQ(d.read("hap.foundpriors"), head + "3 1 1 3 2 1 1\n3 2 1 3 3 1 1\n1 1 1 3 1 2 2\n1 2 1 3 1 3 2\n");
  EXPECT_EQ(d.read("hap.filledpriors"), d.read("../old/work/hap.filled"));
  EXPECT_EQ(d.read("hap.listpriors"), d.read("hap.list"));

  // tavrel treats it as a rerun: N and B are new to the pedigree, only B has new
  // haplotypes and only she is searched.
  const RunResult t = d.run("1");
  ASSERT_EQ(t.status, 0) << t.out;
  EXPECT_EQ(d.read("NewAnimPed"), id17("N") + "\n" + id17("B") + "\n");
  EXPECT_EQ(d.read("NewAnimHap"), id17("B") + "\n");
  EXPECT_NE(t.out.find("          1 new animal haplotypes based on diffs in hap.found\n"), std::string::npos) << t.out;
  EXPECT_NE(t.out.find("          1 records searched for MGS/MGGS\n"), std::string::npos) << t.out;

  // A rerun of the rerun, in place: the numbers stay, B is no longer new.
  const RunResult again = run_import(d, "--vcf new.vcf --pedigree ped.csv --out work --earlier work --force --quiet");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(d.read("hap.foundpriors"), d.read("hap.found"));
  EXPECT_EQ(lines_of(d.read("pedigree.priors")).size(), 5u);
  EXPECT_EQ(d.read("ids.tsv"), "number\tidentifier\toriginal\n1\tS1\tS1\n2\tD1\tD1\n3\tA\tA\n4\tN\tN\n5\tB\tB\n");
}

// Inputs that do not fit an earlier import: each case changes the new VCF, the
// options or the earlier directory, and expects a status and a text in standard
// error, or a count in import.log.
TEST(ImportEarlier, InputsThatDoNotFit) {
  struct Case {
    const char* name;
    std::string vcf, opts;
    std::function<void(const WorkDir&)> damage;
    int status;
    std::string err;          // in standard error (status != 0)
    std::string kind, count;  // import.log summary (status 0)
  };
  const std::string vcf = kVcf;
  auto edit = [](std::string s, const std::string& from, const std::string& to) {
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
  };
  auto remove = [](const char* f) { return [f](const WorkDir& d) { fs::remove(d.path() / ".." / "old" / "work" / f); }; };
  auto edit_list = [&](const std::string& from, const std::string& to) {
    return [=](const WorkDir& d) { d.write("../old/work/hap.list", edit(d.read("../old/work/hap.list"), from, to)); };
  };
  const std::string added = "1\t150\t.\tA\tG\t.\tPASS\t.\tGT\t0|1\t0|0\t0|0\n1\t200";
  const std::vector<Case> cases = {
      {"no ids.tsv", vcf, "", remove("ids.tsv"), 3,
       "old/work/ids.tsv: not found; --earlier needs the directory an earlier tavrel-import wrote", "", ""},
      {"no segments.txt", vcf, "", remove("segments.txt"), 3,
       "old/work/segments.txt: not found: old/work was written by a tavrel-import that did not keep its segments; import "
       "the earlier data again with this version",
       "", ""},
      {"no hap.found", vcf, "", remove("hap.found"), 3, "old/work/hap.found: not found; --earlier needs", "", ""},
      {"not a directory", vcf, "--earlier nowhere", nullptr, 3, "nowhere: not a directory", "", ""},
      {"a marker more in a segment", edit(vcf, "1\t200", added), "", nullptr, 3,
       "new.vcf: segment 1 of the earlier import (1:100-200, old/work/segments.txt:3) holds 3 markers here and 2 there; "
       "--earlier needs the same markers in every segment",
       "", ""},
      {"REF and ALT swapped", edit(vcf, "1\t100\t.\tA\tG", "1\t100\t.\tG\tA"), "", nullptr, 3,
       "new.vcf: segment 1 of the earlier import (1:100-200, old/work/segments.txt:3) holds as many markers here, from 100 "
       "to 200, but not the same ones (other positions, REF or ALT)",
       "", ""},
      {"a segment's markers missing", edit(vcf, "1\t300\t.\tA\tG\t.\tPASS\t.\tGT\t1|1\t1|0\t0|0\n1\t400\t.\tA\tG\t.\tPASS\t.\tGT\t0|0\t0|1\t0|1\n", ""),
       "", nullptr, 3, "new.vcf: no marker in segment 2 of the earlier import (1:300-400, old/work/segments.txt:4)", "", ""},
      {"X under another name", vcf, "--x-chrom chrX", nullptr, 3,
       "new.vcf: segment 3 of the earlier import (X:500-600, old/work/segments.txt:5) is autosomal here and X-specific "
       "there (old/work/hap.Xseg); give the same --x-chrom and --par as then",
       "", ""},
      {"allele digits cut", vcf, "", edit_list("     2 12\n", "     2 1\n"), 3,
       "old/work/hap.list:3: expected 2 allele digits (1 or 2) for segment 1, as segments.txt line 3 says", "", ""},
      {"a haplotype number left out", vcf, "", edit_list("         2  1  1      1", "         4  1  1      1"), 3,
       "old/work/hap.list: segment 1 has no line for haplotype 2 (its numbers must run from 1 without a gap)", "", ""},
      {"with --segments", vcf, "--segments old/work/segments.txt", nullptr, 2,
       "--earlier takes the segments of the earlier import: leave out --segments and --markers", "", ""},
      {"a new ID that is an earlier identifier", vcf, "",
       [&](const WorkDir& d) { d.write("../old/work/ids.tsv", edit(d.read("../old/work/ids.tsv"), "2\tD1\t", "2\tB\t")); }, 0, "",
       "identifier generated (see ids.tsv)", "1"},
      {"a marker between segments", edit(vcf, "1\t300", "1\t250\t.\tA\tG\t.\tPASS\t.\tGT\t0|1\t0|0\t0|0\n1\t300"), "",
       nullptr, 0, "", "markers outside the segment file's segments passed over", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkDir d("imp-earlier-case", false);
    const RunResult r = import_twice(d, c.vcf, c.opts, c.damage);
    ASSERT_EQ(r.status, c.status) << r.err;
    if (c.status != 0) {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
      EXPECT_FALSE(d.exists("pedigree.file")) << "a working directory was left";
      continue;
    }
    EXPECT_EQ(count_of(d.read("import.log"), c.kind), c.count) << d.read("import.log");
    EXPECT_EQ(d.read("hap.found"), kFound);
  }
}

#if defined(TAVREL_SIM)

namespace {

// Lines of `text` from line `skip` + 1 on whose field `field` (from 0, split at
// `sep`) passes `keep`; the first `skip` lines are kept as they are.
std::string filter_lines(const std::string& text, size_t skip, char sep, size_t field,
                         const std::function<bool(const std::string&)>& keep) {
  std::string out;
  const auto lines = lines_of(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::vector<std::string> f(1);
    for (char c : lines[i]) {
      if (c == sep) {
        f.emplace_back();
      } else {
        f.back().push_back(c);
      }
    }
    if (i < skip || (field < f.size() && keep(f[field]))) out += lines[i] + "\n";
  }
  return out;
}

}  // namespace

// A simulated population, imported first with the animals born before 2019 as the
// earlier run and then whole with --earlier. The rerun that the simulator's own files
// give with the same cut (pedigree.priors, hap.foundpriors, hap.filledpriors holding
// the animals born before 2019, hap.listpriors its whole catalogue) is what tavrel
// must report: the same lines, byte for byte, and the same new animals searched.
TEST(ImportEarlier, RerunGivesTheSimulatorsOwnRerun) {
  WorkDir sim("imp-rr-sim");
  const fs::path root = sim.path().parent_path();
  const std::string p = simulate_export(sim);
  ASSERT_NE(p, "");
  auto before = [](const std::string& date) { return date < "2019-01-01"; };
  sim.write("../old.csv", filter_lines(WorkDir::slurp(p + ".pedigree.csv"), 1, ',', 4, before));

  WorkDir imp("imp-rr", false);
  const std::string lists = " --imputed '" + p + ".imputed.txt' --clones '" + p + ".clones.txt' --quiet";
  RunResult r = run_import(imp, "--vcf '" + p + ".vcf.gz' --pedigree '" + (root / "old.csv").string() + "' --segments '" + p +
                                    ".segments.txt' --out old/work" + lists);
  ASSERT_EQ(r.status, 0) << r.err;
  r = run_import(imp, "--vcf '" + p + ".vcf.gz' --pedigree '" + p + ".pedigree.csv' --population '" + p +
                          ".population.csv' --earlier old/work --out work" + lists);
  ASSERT_EQ(r.status, 0) << r.err;

  // The earlier animals keep their numbers and haplotype numbers; its files are the priors.
  const std::string old_ids = imp.read("../old/work/ids.tsv");
  EXPECT_EQ(imp.read("ids.tsv").substr(0, old_ids.size()), old_ids);
  // After the three start lines, two lines an animal.
  std::map<std::string, std::vector<std::string>> old_found;
  const auto old_lines = lines_of(imp.read("../old/work/hap.found")), new_lines = lines_of(imp.read("hap.found"));
  for (size_t i = 3; i < old_lines.size(); ++i) old_found[old_lines[i].substr(0, old_lines[i].find(' '))].push_back(old_lines[i]);
  size_t same = 0;
  for (size_t i = 3; i < new_lines.size(); ++i) {
    const auto it = old_found.find(new_lines[i].substr(0, new_lines[i].find(' ')));
    if (it == old_found.end()) continue;
    EXPECT_TRUE(new_lines[i] == it->second[0] || new_lines[i] == it->second[1]) << new_lines[i];
    ++same;
  }
  EXPECT_EQ(same, old_lines.size() - 3);
  std::set<std::string> new_list;
  for (const auto& l : lines_of(imp.read("hap.list"))) new_list.insert(l.substr(std::min<size_t>(20, l.size())));
  for (const auto& l : lines_of(imp.read("../old/work/hap.list"))) {
    if (l.size() > 58) {
      EXPECT_EQ(new_list.count(l.substr(20)), 1u) << "earlier haplotype renumbered: " << l;
    }
  }
  for (const auto& [from, to] : {std::pair{"pedigree.file", "pedigree.priors"}, {"hap.found", "hap.foundpriors"},
                                 {"hap.filled", "hap.filledpriors"}, {"segments.txt", "segments.txt"}}) {
    EXPECT_TRUE(imp.read("../old/work/" + std::string(from)) == imp.read(to)) << to;
  }
  EXPECT_TRUE(imp.read("hap.listpriors") == imp.read("hap.list"));

  // The simulator's own rerun with the same cut.
  WorkDir own("imp-rr-own", false);
  for (const char* f : {"pedigree.file", "hap.list", "hap.Xseg", "hap.found", "hap.filled", "clone.keys", "../pedigrees.txt"}) {
    own.write(f, sim.read(f));
  }
  const std::string ped = sim.read("pedigree.file");
  own.write("pedigree.priors", filter_lines(ped, 0, ' ', 4, [](const std::string& d) { return d < "20190101"; }));
  std::set<std::string> earlier;
  for (const auto& l : lines_of(own.read("pedigree.priors"))) earlier.insert(l.substr(2, l.find(' ', 2) - 2));
  auto in_earlier = [&](const std::string& n) { return earlier.count(n) != 0; };
  own.write("hap.foundpriors", filter_lines(sim.read("hap.found"), 3, ' ', 0, in_earlier));
  own.write("hap.filledpriors", filter_lines(sim.read("hap.filled"), 2, ' ', 0, in_earlier));
  own.write("hap.listpriors", sim.read("hap.list"));
  // The genotyped animals born in 2019 or later (less the two title lines of hap.filled).
  const size_t searched =
      lines_of(filter_lines(sim.read("hap.filled"), 2, ' ', 0, [&](const std::string& n) { return !in_earlier(n); })).size() - 2;
  ASSERT_GT(searched, 100u);

  const RunResult a = own.run("2"), b = imp.run("2");
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(b.status, 0);
  const std::string count = std::to_string(searched);
  EXPECT_NE(b.out.find(" " + count + " new animal haplotypes based on diffs in hap.found\n"), std::string::npos) << b.out;
  EXPECT_NE(b.out.find(" " + count + " records searched for MGS/MGGS\n"), std::string::npos) << b.out;
  EXPECT_EQ(lines_of(imp.read("NewAnimHap")).size(), searched);
  for (const char* f : {"bestmatches", "bestmatchesEXTRA", "NewAnimPed", "NewAnimHap"}) {
    EXPECT_GT(lines_of(own.read(f)).size(), 20u) << f;
    EXPECT_TRUE(own.read(f) == imp.read(f)) << f << " differs from the simulator's own rerun";
  }
}

#endif

#endif
