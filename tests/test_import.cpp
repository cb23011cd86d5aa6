// tavrel-import on small hand-made inputs: segments, haplotype numbers by frequency,
// the pedigree in parents-first order with its identifiers, and the damaged and
// awkward inputs real files hold, each with its message, status or count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e.h"
#include "importrun.h"

using namespace tavtest;

#ifndef TAVREL_IMPORT
TEST(Import, NotBuilt) { GTEST_SKIP() << "tavrel-import is not built (htslib not found through pkg-config)"; }
#else

namespace {

const char kVcfHead[] =
    "##fileformat=VCFv4.2\n"
    "##contig=<ID=1,length=1000>\n"
    "##contig=<ID=X,length=1000>\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\tS1\n";

// Samples A (male), B (female), S1 (male); two autosomal segments of two markers,
// then one X-specific segment where the males are haploid.
const char kVcfBody[] =
    "1\t100\t.\tA\tG\t.\tPASS\t.\tGT\t0|1\t0|0\t0|0\n"
    "1\t200\t.\tC\tT\t.\tPASS\t.\tGT\t0|1\t0|1\t1|1\n"
    "1\t300\t.\tA\tG\t.\tPASS\t.\tGT\t1|1\t1|0\t0|0\n"
    "1\t400\t.\tA\tG\t.\tPASS\t.\tGT\t0|0\t0|1\t0|1\n"
    "X\t500\t.\tA\tG\t.\tPASS\t.\tGT\t1\t0|1\t0\n"
    "X\t600\t.\tA\tG\t.\tPASS\t.\tGT\t0\t1|1\t1\n";

// The same pedigree unsorted (progeny first), with sex codes 1/2 and dashed dates.
const char kPedigree[] =
    "animal,sire,dam,sex,birth_date,herd\n"
    "A,S1,D1,1,2015-03-03,h1\n"
    "B,S1,D1,2,2016-04-04,h1\n"
    "S1,0,NA,1,2010-01-01,h2\n"
    "D1,,.,2,2011-02-02,h1\n";

struct Imported {
  RunResult run;
  std::string found, list, xseg, ped, log, ids, population;
};

Imported import(const std::string& name, const std::string& vcf, const std::string& ped, const std::string& opts = "") {
  WorkDir d(name, false);
  d.write("../in.vcf", vcf);
  d.write("../ped.csv", ped);
  Imported r;
  r.run = run_import(d, "--vcf in.vcf --pedigree ped.csv --out work --markers 2 --threads 2 " + opts);
  if (d.exists("pedigree.file")) {
    r.found = d.read("hap.found");
    r.list = d.read("hap.list");
    r.xseg = d.read("hap.Xseg");
    r.ped = d.read("pedigree.file");
    r.log = d.read("import.log");
    r.ids = d.read("ids.tsv");
    r.population = d.read("../pedigrees.txt");
  }
  return r;
}

}  // namespace

// Worked out by hand. Pedigree rows S1, D1, A, B (numbers 1 to 4). Segment 1: the
// strings 01 (B's second, both of S1's), 00 (A's first, B's first) and 11 (A's
// second) get 1, 2, 3. Segment 2: 10 (both of A's, B's first) 1, 01 (B's second,
// S1's second) 2, 00 (S1's first) 3. X segment: A's haploid 10 twice, 01 for B's
// first and S1's haploid twice, 11 for B's second: 01 1, 10 2, 11 3.
TEST(Import, NumbersBySegmentFrequencyAndParentsFirst) {
  const Imported r = import("imp-basic", std::string(kVcfHead) + kVcfBody, kPedigree);
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  EXPECT_EQ(r.ped,
            "M 1 0 0 20100101 S1\n"
            "F 2 0 0 20110202 D1\n"
            "M 3 1 2 20150303 A\n"
            "F 4 1 2 20160404 B\n");
  EXPECT_EQ(r.population, r.ped);
  EXPECT_EQ(r.found,
            "1\nhaplotypes of the genotyped animals (tavrel-import)\n0 0 1 0\n"
            "3 1 1 3 2 1 2\n"
            "3 2 1 3 3 1 2\n"
            "4 1 1 3 2 1 1\n"
            "4 2 1 3 1 2 3\n"
            "1 1 1 3 1 3 1\n"
            "1 2 1 3 1 2 1\n");
  const auto list = lines_of(r.list);
  ASSERT_EQ(list.size(), 11u);
  EXPECT_EQ(list[2], "   0.50000   0.50000         1  1  1      1       1     2 12");
  EXPECT_EQ(list[4], "   0.16667   1.00000         3  1  1      1       1     2 22");
  EXPECT_EQ(list[5], "   0.50000   0.50000         1  1  1      2       3     2 21");
  EXPECT_EQ(list[8], "   0.50000   0.50000         1  2  1      3       5     2 12");
  EXPECT_EQ(r.xseg, "first X-specific segment\n3\n");
  EXPECT_EQ(r.ids, "number\tidentifier\toriginal\n1\tS1\tS1\n2\tD1\tD1\n3\tA\tA\n4\tB\tB\n");
  EXPECT_EQ(count_of(r.log, "records moved so that parents come before progeny"), "4");
}

// Without X: xseg is one past the last segment. The VCF's first haplotype as the
// maternal one swaps the two lines.
TEST(Import, MaternalFirstAndNoX) {
  std::string body = kVcfBody;
  body.resize(body.find("X\t"));
  const Imported r = import("imp-mat", std::string(kVcfHead) + body, kPedigree, "--maternal-first");
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  EXPECT_EQ(r.xseg, "first X-specific segment\n3\n");
  EXPECT_NE(r.found.find("3 1 1 2 3 1\n3 2 1 2 2 1\n"), std::string::npos) << r.found;
}

// Identifiers: an ID too long or holding a blank gets TAV and its number; ids.tsv
// keeps the original.
TEST(Import, GeneratedIdentifiers) {
  std::string ped = kPedigree, vcf = std::string(kVcfHead) + kVcfBody;
  for (auto* s : {&ped, &vcf}) {
    for (size_t at; (at = s->find("S1")) != std::string::npos;) s->replace(at, 2, "A VERY LONG SIRE ID 123");
  }
  const Imported r = import("imp-ids", vcf, ped);
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  EXPECT_EQ(lines_of(r.ped)[0], "M 1 0 0 20100101 TAV00000001");
  EXPECT_EQ(lines_of(r.ids)[1], "1\tTAV00000001\tA VERY LONG SIRE ID 123");
  EXPECT_EQ(count_of(r.log, "identifier generated (see ids.tsv)"), "1");
}

// Damaged and awkward inputs: each case changes the base VCF or pedigree and expects
// a status and a text in standard error, or a count in import.log.
TEST(Import, DamagedAndAwkwardInputs) {
  struct Case {
    const char* name;
    std::string vcf, ped;
    int status;
    std::string err;                          // in standard error (status != 0)
    std::string kind, count;                  // import.log summary (status 0)
    std::string found_line;                   // a line hap.found must hold
  };
  const std::string head = kVcfHead, body = kVcfBody;
  auto edit = [](std::string s, const std::string& from, const std::string& to) {
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
  };
  std::string unphased = body;
  for (size_t at; (at = unphased.find('|')) != std::string::npos;) unphased[at] = '/';
  const std::vector<Case> cases = {
      {"not phased", head + unphased, kPedigree, 3, "in.vcf: the genotypes are not phased", "", "", ""},
      {"one unphased heterozygote", head + edit(body, "0|1\t0|1\t1|1", "0/1\t0|1\t1|1"), kPedigree, 0, "",
       "unphased heterozygous genotypes (both haplotypes unknown in that segment)", "1", "3 1 1 3 0 1 2"},
      {"missing allele", head + edit(body, "1|1\t1|0\t0|0", "1|1\t.|0\t0|0"), kPedigree, 0, "",
       "missing alleles (haplotype unknown in that segment)", "1", "4 1 1 3 2 0 1"},
      {"multi-allelic site", head + edit(body, "1\t300\t.\tA\tG", "1\t250\t.\tA\tG,T\t.\tPASS\t.\tGT\t0|2\t0|0\t0|0\n1\t300\t.\tA\tG"),
       kPedigree, 0, "", "multi-allelic sites passed over", "1", "3 1 1 3 2 1 2"},
      {"indel", head + edit(body, "1\t300\t.\tA\tG", "1\t250\t.\tAT\tA\t.\tPASS\t.\tGT\t0|1\t0|0\t0|0\n1\t300\t.\tA\tG"),
       kPedigree, 0, "", "sites that are not biallelic SNPs passed over", "1", ""},
      {"haploid on an autosome", head + edit(body, "1\t400\t.\tA\tG\t.\tPASS\t.\tGT\t0|0", "1\t400\t.\tA\tG\t.\tPASS\t.\tGT\t0"),
       kPedigree, 0, "", "haploid genotypes outside a male's X (both haplotypes unknown in that segment)", "1", "3 2 1 3 3 0 2"},
      {"sample without a record", head + body, edit(kPedigree, "S1,0,NA,1", "S1,0,NA,1") + "", 0, "", "", "", ""},
      {"loop in the pedigree", head + body, edit(kPedigree, "S1,0,NA", "S1,A,NA"), 3,
       "ped.csv: pedigree loop: A (line 2) <- S1 (line 4) <- A", "", "", ""},
      {"duplicate with other data", head + body, std::string(kPedigree) + "B,S1,D1,2,2016-04-05,h1\n", 3,
       "ped.csv:6: animal B has a second record, with other data (first on line 3)", "", "", ""},
      {"repeated record", head + body, std::string(kPedigree) + "B,S1,D1,2,2016-04-04,h9\n", 0, "",
       "repeated record passed over", "1", ""},
      {"byte-order mark", head + body, "\xEF\xBB\xBF" + std::string(kPedigree), 0, "", "byte-order mark removed", "1", ""},
      {"CRLF line ends", head + body, edit(edit(kPedigree, "h1\n", "h1\r\n"), "h2\n", "h2\r\n"), 0, "",
       "CRLF line ends read as plain line ends", "2", ""},
      {"dam recorded as male", head + body, edit(kPedigree, "D1,,.,2", "D1,,.,M"), 0, "", "dam recorded as male (kept)", "2", ""},
      {"born before its parent", head + body, edit(kPedigree, "2010-01-01", "2015-06-01"), 0, "",
       "animal born before its parent (kept)", "1", ""},
      {"date not read", head + body, edit(kPedigree, "2016-04-04", "4/4/2016"), 0, "",
       "birth date not read (written as 00000000)", "1", ""},
      {"parent without a record", head + body, edit(kPedigree, "D1,,.,2,2011-02-02,h1\n", ""), 0, "",
       "parent without a record of its own (added as a founder)", "1", ""},
      {"no header", head + body, "A,S1,D1,1,2015-03-03\n", 3, "ped.csv:1: the header names no column for: animal, sire, dam, sex", "", "", ""},
      {"not a VCF", "just some text\n", kPedigree, 3, "in.vcf: not a VCF or BCF file", "", "", ""},
      {"short record", head + edit(body, "\t0|1\t0|1\n", "\n"), kPedigree, 3, "in.vcf: line 9 (record 4): not a valid VCF record", "", "", ""},
      {"unsorted positions", head + edit(body, "1\t400", "1\t150"), kPedigree, 3,
       "in.vcf: line 9 (record 4): position 150 on 1 comes after 300", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Imported r = import("imp-case", c.vcf, c.ped);
    ASSERT_EQ(r.run.status, c.status) << r.run.err;
    if (c.status != 0) {
      EXPECT_NE(r.run.err.find(c.err), std::string::npos) << r.run.err;
      EXPECT_TRUE(r.ped.empty()) << "a working directory was left";
      continue;
    }
    if (!c.kind.empty()) {
      EXPECT_EQ(count_of(r.log, c.kind), c.count) << r.log;
    }
    if (!c.found_line.empty()) {
      EXPECT_NE(r.found.find(c.found_line + "\n"), std::string::npos) << r.found;
    }
  }
}

// A sample without a pedigree record is left out; an animal listed as imputed only
// but absent from the VCF is reported; hap.filled gives the listed ones code 0.
TEST(Import, SamplesAndListsThatDoNotMatch) {
  WorkDir d("imp-lists", false);
  std::string vcf = std::string(kVcfHead) + kVcfBody;
  vcf.replace(vcf.find("\tB\tS1"), 5, "\tB\tZZ");
  d.write("../in.vcf", vcf);
  d.write("../ped.csv", kPedigree);
  d.write("../imputed.txt", "B\nD1\nNOBODY\n");
  d.write("../clones.txt", "A B\n");
  const RunResult r = run_import(d, "--vcf in.vcf --pedigree ped.csv --out work --markers 2 --imputed imputed.txt --clones clones.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string log = d.read("import.log");
  EXPECT_EQ(count_of(log, "VCF samples without a pedigree record (not used)"), "1");
  EXPECT_NE(log.find("sample ZZ"), std::string::npos);
  EXPECT_EQ(count_of(log, "genotyped animals of the pedigree absent from the VCF"), "1");
  EXPECT_NE(log.find(": D1"), std::string::npos);
  EXPECT_EQ(count_of(log, "IDs of the imputed-only list without a pedigree record"), "1");
  EXPECT_EQ(d.read("hap.filled"), "genotype-source codes (tavrel-import): 1 genotyped, 0 imputed only\nanimal code\n3 1\n4 0\n");
  EXPECT_EQ(d.read("clone.keys"), "3 1\n4 2\n");
  EXPECT_NE(r.err.find("passed over or changed"), std::string::npos);
}

// A failed import leaves an existing working directory as it was; a finished one is
// not replaced without --force.
TEST(Import, ExistingDirectoryKeptOnFailure) {
  WorkDir d("imp-keep", false);
  d.write("pedigree.file", "old\n");
  d.write("../in.vcf", std::string(kVcfHead) + kVcfBody);
  d.write("../ped.csv", kPedigree);
  RunResult r = run_import(d, "--vcf in.vcf --pedigree ped.csv --out work");
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("exists and is not empty; give --force"), std::string::npos) << r.err;
  d.write("../bad.vcf", "##fileformat=VCFv4.2\n");
  r = run_import(d, "--vcf bad.vcf --pedigree ped.csv --out work --force");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(d.read("pedigree.file"), "old\n");
  // work, in.vcf, ped.csv, bad.vcf and the import's two output captures
  EXPECT_EQ(std::distance(fs::directory_iterator(d.path().parent_path()), fs::directory_iterator()), 6)
      << "temporary files left beside the working directory";
  r = run_import(d, "--vcf in.vcf --pedigree ped.csv --out work --force");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(d.read("pedigree.file"), "old\n");
}

#endif
