// Haplotype inputs on an in-memory store: the haplotype list and hap.Xseg, the
// animals' haplotypes, homozygosity, genotype-source codes and clone groups.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "input/hapinput.h"
#include "loadinputs.h"

using namespace tav;
using tavtest::row_of;

namespace {

// Pedigree of animals 101..(100+n) in pedigree.file, and of `priors` numbers in
// pedigree.priors.
void load_ped(Store& st, int n, const std::string& priors = "") {
  std::string ped;
  for (int a = 101; a <= 100 + n; ++a) ped += "M " + std::to_string(a) + " 0 0 2000 A" + std::to_string(a) + "\n";
  tavtest::load_pedigrees(st, ped, priors);
}

// One haplotype-list line in its fixed columns.
std::string listline(const char* freq, const char* tot, int hap, int chrom, int block, int seg, int locus,
                     int len, const std::string& digits) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%10s%10s%10d%3d%3d%7d%8d%6d ", freq, tot, hap, chrom, block, seg, locus, len);
  return buf + digits + "\n";
}

// A list of `segs` segments with haplotype 1 on each, and hap.Xseg holding xseg.
std::string simple_list(int segs) {
  std::string s = "1\ntitle\n";
  for (int g = 1; g <= segs; ++g) s += listline("50000", "100000", 1, 1, 1, g, g, 1, "1");
  return s;
}

// Reads a list (and hap.Xseg) and returns what it wrote on standard output.
std::string run_list(Store& st, const std::string& list, const std::string& xseg = "x\n2\n") {
  TextFile l, x;
  l.open_text("hap.list", list);
  x.open_text("hap.Xseg", xseg);
  testing::internal::CaptureStdout();
  read_haplist(st, l, x);
  return testing::internal::GetCapturedStdout();
}

std::string run_found(Store& st, const std::string& found, const std::string* priors = nullptr) {
  TextFile f, p;
  f.open_text("hap.found", found);
  if (priors != nullptr) p.open_text("hap.foundpriors", *priors);
  testing::internal::CaptureStdout();
  read_haplotypes(st, f, priors != nullptr ? &p : nullptr);
  count_homozygosity(st);
  return testing::internal::GetCapturedStdout();
}

const std::string kListHead =
    "\n"
    " maxhap maxlen segs = ";
const std::string kFoundHead = "       ID  pnt segments  1st 5 haplotypes\n";

}  // namespace

TEST(HapList, SelectorOneStoresEveryLineAfterTheTitle) {
  Store st;
  // Block 0 is left out of the sizes but stored; a frequency with a decimal point
  // and one with five implied decimals both read 0.125. Segment 2 has 60 loci: the
  // echo shows 50 digits, the table holds all 60.
  const std::string digits60 = "123456789012345678901234567890123456789012345678901234567890";
  const std::string list = "1 selects blocks 1 and up\ntitle\n" +
                           listline("   0.12500", "     12500", 1, 7, 0, 1, 1000, 2, "12") +
                           listline("     12500", "100000", 2, 7, 1, 2, 2000, 60, digits60) +
                           listline("1", "", 1, 7, 1, 1, 1100, 4, "9 87");
  const std::string out = run_list(st, list, "hap.Xseg title\n30\n");
  EXPECT_EQ(out, kListHead + "         2        60         2\n"
                 "\n"
                 " X-specific chromosome segments start at         30\n"
                 "\n"
                 "  hapfreq  totfreq        hap# chro segment locus length\n"
                 // 0.125 in 10 columns with 5 decimals; hap# 10, chrom 3, block 3,
                 // segment 7, locus 8, length 6, a blank, the digits.
                 "   0.12500   0.12500         1  7  0      1    1000     2 12\n"
                 "   0.12500   1.00000         2  7  1      2    2000    60 " + digits60.substr(0, 50) + "\n"
                 "   0.00001   0.00000         1  7  1      1    1100     4 9087\n"
                 "          3 records read from hap.list/hap.listpriors\n");
  EXPECT_EQ(st.maxhap, 2);
  EXPECT_EQ(st.maxlen, 60);
  EXPECT_EQ(st.segs, 2);
  EXPECT_EQ(st.xseg, 30);
  EXPECT_FLOAT_EQ(st.hapfreq(2, 2), 0.125f);
  EXPECT_EQ(st.allele(60, 2, 2), 0);
  EXPECT_EQ(st.allele(59, 2, 2), 9);
  EXPECT_EQ(st.allele(61, 2, 2), 0);
  // The later line of haplotype 1 on segment 1 replaced the earlier one.
  EXPECT_FLOAT_EQ(st.hapfreq(1, 1), 0.00001f);
  EXPECT_EQ(st.allele(2, 1, 1), 0);  // a blank column reads 0
  EXPECT_EQ(st.allele(4, 1, 1), 7);
  EXPECT_EQ(st.locus[1], 1100);
  EXPECT_EQ(st.seglen[1], 4);
}

TEST(HapList, SelectorThreeSkipsToTheSecondLineOfItsBlock) {
  Store st;
  const std::string list = "3\ntitle\n" + listline("1", "1", 9, 1, 1, 9, 1, 99, "") +
                           listline("1", "1", 1, 1, 2, 1, 1, 1, "1") +
                           listline("1", "1", 4, 1, 3, 1, 1, 1, "1") +  // consumed, not stored
                           listline("20000", "1", 1, 1, 3, 2, 5, 3, "123") +
                           listline("30000", "1", 3, 1, 3, 1, 6, 2, "45");
  const std::string out = run_list(st, list);
  // The sizes come from block 3 alone.
  EXPECT_NE(out.find(kListHead + "         4         3         2\n"), std::string::npos);
  EXPECT_NE(out.find("          2 records read from hap.list/hap.listpriors\n"), std::string::npos);
  EXPECT_EQ(st.catline(4, 1), nullptr);
  EXPECT_FLOAT_EQ(st.hapfreq(1, 2), 0.2f);
  EXPECT_FLOAT_EQ(st.hapfreq(3, 1), 0.3f);
  EXPECT_EQ(st.catalogue.size(), 2u);
}

TEST(HapList, SelectorWithoutItsBlockAndEleventhLine) {
  {
    // The file ends while skipping: nothing stored, count = lines read while
    // skipping (2) plus one.
    Store st;
    const std::string out = run_list(st, "5\ntitle\n" + listline("1", "1", 1, 1, 6, 1, 1, 1, "1") +
                                             listline("1", "1", 1, 1, 7, 1, 1, 1, "1"));
    EXPECT_NE(out.find("          3 records read from hap.list/hap.listpriors\n"), std::string::npos);
    EXPECT_TRUE(st.catalogue.empty());
  }
  {
    Store st;
    std::string list = "1\ntitle\n";
    for (int h = 1; h <= 11; ++h) list += listline("1", "1", h, 1, 1, 1, 1, 1, std::to_string(h % 10));
    const std::string out = run_list(st, list);
    EXPECT_NE(out.find("        10  1  1      1       1     1 0\n"), std::string::npos);
    EXPECT_EQ(out.find("        11  1  1      1"), std::string::npos);
    EXPECT_EQ(st.allele(1, 11, 1), 1);
    EXPECT_NE(out.find("         11 records read"), std::string::npos);
  }
  {
    // Empty list: sizes 0, nothing stored.
    Store st;
    const std::string out = run_list(st, "");
    EXPECT_NE(out.find(kListHead + "         0         0         0\n"), std::string::npos);
    EXPECT_NE(out.find("          0 records read"), std::string::npos);
  }
}

TEST(HapFound, PairsGiveIndexesAndTheEchoShowsFiveValues) {
  Store st;
  load_ped(st, 12);
  run_list(st, simple_list(5));
  // Selector 5: the line of block 4 and the first line of block 5 are passed over.
  std::string found = "5\ntitle\n101 1 4 3 1 1 1\n101 1 5 2 9 9\n";
  found += "101 1 1 5 11 12 13 14 15\n101 2 1 3 21 22 23\n";  // left-overs 14, 15
  found += "102,1,1,5,31 32 33 34\n 35\n102 2 1 5 41 42 43 44 45 extra values\n";
  for (int a = 103; a <= 105; ++a) {
    found += std::to_string(a) + " 1 1 5 1 2 3 4 5\n" + std::to_string(a) + " 2 1 5 1 2 3 4 6\n";
  }
  const std::string out = run_found(st, found);
  EXPECT_EQ(out, kFoundHead +
                     // animal 10 columns, pnt 4, n 6, two blanks, five values of 7
                     "       101   1     5       11     12     13     14     15\n"
                     "       101   2     3       21     22     23     14     15\n"
                     "       102   1     5       31     32     33     34     35\n"
                     "       102   2     5       41     42     43     44     45\n"
                     "       103   1     5        1      2      3      4      5\n"
                     "       103   2     5        1      2      3      4      6\n"
                     "       104   1     5        1      2      3      4      5\n"
                     "       104   2     5        1      2      3      4      6\n"
                     "       105   1     5        1      2      3      4      5\n"
                     "       105   2     5        1      2      3      4      6\n"
                     "         10 records read from hap.found (unit 26)\n"
                     "\n"
                     "         10 records read from hap.found and hap.foundpriors\n"
                     "          5 number of genotypes (including imputed)\n"
                     "\n"
                     // 103..105 agree on 4 of 5 segments: 80.00, the first of them wins
                     "   80.00% max homoxygosity for animal        103\n"
                     "\n");
  EXPECT_EQ(st.ngeno, 5);
  EXPECT_EQ(st.genoidx(row_of(st, 101)), 1);
  EXPECT_EQ(st.genoidx(row_of(st, 102)), 2);
  EXPECT_EQ(st.genoidx(row_of(st, 106)), 0);
  EXPECT_EQ(st.ganim[2], 102);
  EXPECT_EQ(st.grow[2], row_of(st, 102));
  EXPECT_EQ(st.newhap[static_cast<size_t>(row_of(st, 101))], 1);
  EXPECT_EQ(st.newhap[static_cast<size_t>(row_of(st, 106))], 0);
  // A line of 3 numbers leaves the rest of its run at 0.
  auto run5 = [&st](int32_t g, int pnt) {
    std::vector<int32_t> v;
    for (int32_t s = 0; s < 5; ++s) v.push_back(tavtest::hapnum(st, g, pnt, s));
    return v;
  };
  EXPECT_EQ(run5(1, 2), (std::vector<int32_t>{21, 22, 23, 0, 0}));
  EXPECT_EQ(run5(2, 1), (std::vector<int32_t>{31, 32, 33, 34, 35}));
  EXPECT_EQ(st.nhomo[1], 0);  // 14 and 15 against 0 on segments 4 and 5
  EXPECT_EQ(st.nhomo[3], 4);
}

TEST(HapFound, EleventhLineStoredNotEchoedAndMissingSelectorBlock) {
  {
    Store st;
    load_ped(st, 6);
    std::string found = "1\ntitle\n0 0 1\n";
    for (int a = 101; a <= 106; ++a) {
      found += std::to_string(a) + " 1 1 2 " + std::to_string(a) + " 1\n" + std::to_string(a) + " 2 1 2 7 1\n";
    }
    run_list(st, simple_list(2));
    const std::string out = run_found(st, found);
    EXPECT_NE(out.find("       105   2     2        7      1      0      0      0\n"), std::string::npos);
    EXPECT_EQ(out.find("       106   1"), std::string::npos);
    EXPECT_EQ(tavtest::hapnum(st, 6, 1, 0), 106);
    EXPECT_EQ(st.ngeno, 6);
    // Every index has one equal segment of 2; the first one is reported.
    EXPECT_NE(out.find("   50.00% max homoxygosity for animal        101\n"), std::string::npos);
  }
  {
    Store st;
    load_ped(st, 2);
    run_list(st, simple_list(2));
    const std::string out = run_found(st, "3\ntitle\n101 1 1 2 1 1\n101 2 2 2 1 1\n");
    EXPECT_NE(out.find("          0 records read from hap.found (unit 26)\n"), std::string::npos);
    EXPECT_EQ(st.ngeno, 0);
    EXPECT_EQ(st.genoidx(1), 0);
    // No index: 0.00 and animal 0.
    EXPECT_NE(out.find("    0.00% max homoxygosity for animal          0\n"), std::string::npos);
  }
}

TEST(HapFound, PriorsPassesOverKnownAnimalsButUsesTheirIndex) {
  Store st;
  load_ped(st, 3, "M 101 0 0 2000 A101\n");  // animals A = 101, B = 102, C = 103
  run_list(st, simple_list(3));
  const std::string found = "1\nt\n0 0 1\n101 1 1 3 1 2 3\n101 2 1 3 4 5 6\n102 1 1 3 7 8 9\n102 2 1 3 7 8 9\n";
  const std::string priors = "2\nt\n0 0 2\n101 1 1 2 50 51\n101 2 1 2 52 53\n103 1 1 3 60 61 62\n103 2 1 3 60 0 0\n";
  const std::string out = run_found(st, found, &priors);
  const std::string want =
      "          4 records read from hap.found (unit 26)\n"
      "\n"
      " Read animal haplotypes in the prior file\n"
      "\n" +
      kFoundHead +
      "       103   1     3       60     61     62      0      0\n"
      "       103   2     3       60      0      0      0      0\n"
      "\n"
      "          8 records read from hap.found and hap.foundpriors\n"
      "          4 number of genotypes (including imputed)\n"
      "\n"
      // B agrees on all 3 segments: 3 * 100 / 3.
      "  100.00% max homoxygosity for animal        102\n"
      "\n";
  ASSERT_GE(out.size(), want.size());
  EXPECT_EQ(out.substr(out.size() - want.size()), want);
  EXPECT_EQ(st.ngeno, 4);
  EXPECT_EQ(st.genoidx(row_of(st, 101)), 1);
  EXPECT_EQ(st.genoidx(row_of(st, 103)), 4);
  EXPECT_EQ(st.ganim[3], 0);
  EXPECT_EQ(st.grow[3], 0);
  EXPECT_EQ(tavtest::hapnum(st, 3, 1, 0), 0);
  EXPECT_EQ(tavtest::hapnum(st, 1, 1, 0), 1);  // A keeps its own haplotypes
  EXPECT_EQ(st.newhap[static_cast<size_t>(row_of(st, 101))], 0);
  EXPECT_EQ(st.newhap[static_cast<size_t>(row_of(st, 102))], 1);
  EXPECT_EQ(st.newhap[static_cast<size_t>(row_of(st, 103))], 0);
  EXPECT_EQ(st.segs, 3);
}

TEST(Filled, LowByteCodesAndThePriorsRule) {
  Store st;
  load_ped(st, 4);
  run_list(st, simple_list(1));
  run_found(st, "1\nt\n0 0 1\n101 1 1 1 1\n101 2 1 1 1\n102 1 1 1 1\n102 2 1 1 1\n103 1 1 1 1\n103 2 1 1 1\n");
  TextFile f, p;
  // 104 has no haplotypes but code 0: accepted, and lands in entry 0.
  f.open_text("hap.filled", "t\nt\n101 200 x y\n102 3\n103 0\n104 0\n");
  p.open_text("hap.filledpriors", "t\nt\n101 0\n102 0\n103 5\n");
  testing::internal::CaptureStdout();
  read_filled(st, f, &p);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "          4 records read from hap.filled (unit 27)\n"
            "\n"
            "\n"
            " Read hap.filledpriors\n"
            "\n");
  EXPECT_EQ(st.typed[1], -56);  // 200 - 256: counts as imputed
  EXPECT_EQ(st.typed[2], 3);    // a nonzero code of this run stays
  EXPECT_EQ(st.typed[3], 5);    // a zero code takes the earlier run's
  EXPECT_EQ(st.typed[0], 0);
}

TEST(Clones, KeysAndTheirGroups) {
  Store st;
  load_ped(st, 6);  // A..F = 101..106
  run_list(st, simple_list(1));
  run_found(st, "1\nt\n0 0 1\n102 1 1 1 1\n102 2 1 1 1\n105 1 1 1 1\n105 2 1 1 1\n");
  TextFile k;
  // F comes before any key line; 999 has no pedigree and sits between a key and
  // its clones.
  k.open_text("clone.keys", "106 2\n101 1\n102 2 extra\n999 2\n103 2\n104 1\n105 7\n");
  testing::internal::CaptureStdout();
  read_clonekeys(st, k);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            " Pedigree not found for animal in clone.keys!       999\n"
            "\n"
            "          7 records read from clone.keys\n"
            "\n");
  auto key = [&](int32_t a) {
    return st.clonekey[static_cast<size_t>(nhash(a, kHashFind, st.hashtab.data(), st.maxkey, st.nkeys))];
  };
  EXPECT_EQ(key(101), -1);
  EXPECT_EQ(key(102), 101);
  EXPECT_EQ(key(103), 101);
  EXPECT_EQ(key(104), -1);
  EXPECT_EQ(key(105), 104);
  EXPECT_EQ(key(106), 0);
  EXPECT_EQ(st.gclone[0], 0);
  EXPECT_EQ(st.gclone[1], 101);  // index 1 is 102
  EXPECT_EQ(st.gclone[2], 104);  // index 2 is 105
}
