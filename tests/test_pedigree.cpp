// Pedigree reading, parent linking and progeny lists on an in-memory store.
#include <gtest/gtest.h>

#include <string>

#include "input/linking.h"
#include "loadinputs.h"

using namespace tav;
using tavtest::load_pedigrees;
using tavtest::row_of;

TEST(Pedigree, RecordsAndNewMarks) {
  Store st;
  // Blank lines and a record spread over two lines count once in both passes.
  load_pedigrees(
      st, "M 1 0 -1 20100101 'SIRE ONE'\n\nf 2 0 0\n 20110101 DAM-TWO-LONGER-THAN-17\nF 3 1 2 2012 ANIMAL3",
      "M 1 0 0 20100101 SIRE1\nM 4 0 0 20000101 OLD4\n");
  EXPECT_EQ(st.nfile, 3);
  EXPECT_EQ(st.npriors, 2);
  EXPECT_EQ(st.animid(1), "SIRE ONE         ");
  EXPECT_EQ(st.animid(2), "DAM-TWO-LONGER-TH");
  EXPECT_EQ(st.birthdate(3), "2012    ");
  EXPECT_EQ(st.parent(1, 1), 0);
  EXPECT_EQ(st.parent(2, 1), 0);
  EXPECT_FALSE(st.female(2));  // lower-case f counts as male
  EXPECT_TRUE(st.female(3));
  EXPECT_EQ(row_of(st, 1), 1);  // first row that carried the number
  EXPECT_EQ(st.newped[1], 0);   // also in pedigree.priors
  EXPECT_EQ(st.newped[2], 1);
  EXPECT_EQ(st.newped[4], 0);
  EXPECT_EQ(st.newped[5], 0);
  EXPECT_EQ(st.nkeys, 4);
  EXPECT_EQ(st.animid(0), kUnknownId);
  EXPECT_EQ(st.animid(-1), kUnknownId);
  EXPECT_EQ(st.birthdate(0), "00000000");
}

TEST(Pedigree, ProgenyListsAndPopulationMarks) {
  Store st;
  // Sire 1 has a son at row 5 and a daughter at row 9; dam 2 has progeny only in
  // the population pedigree; 3 is named as a sire there.
  load_pedigrees(st,
                 "M 1 0 0 2000 S1\nF 2 0 0 2000 D2\nM 3 0 0 2000 S3\nF 4 0 0 2000 D4\n"
                 "M 5 1 4 2005 SON\nM 6 0 0 2005 X6\nM 7 0 0 2005 X7\nM 8 0 0 2005 X8\n"
                 "F 9 1 4 2006 DAUGHTER\n");
  link_parents(st, nullptr);
  build_progeny_lists(st);
  TextFile pop;
  pop.open_text("../pedigrees.txt", "M 100 3 2 2010\nF 101 0 2 2011\n");
  mark_population(st, pop);
  EXPECT_EQ(st.lastp(1, 1), 9);
  EXPECT_EQ(st.lastp(2, 1), 5);
  EXPECT_EQ(st.lastp(3, 1), 9);
  EXPECT_EQ(st.nextp(1, 1, 9), 5);
  EXPECT_EQ(st.nextp(2, 1, 5), 0);
  EXPECT_EQ(st.nextp(3, 1, 9), 0);
  EXPECT_EQ(st.lastp(1, 2), -1);
  EXPECT_EQ(st.lastp(2, 2), 0);
  EXPECT_EQ(st.lastp(3, 2), -1);
  EXPECT_EQ(st.lastp(1, 3), -1);
  EXPECT_EQ(st.lastp(2, 3), -1);
  EXPECT_EQ(st.lastp(3, 3), 0);
  EXPECT_EQ(st.lastp(1, 4), 9);  // a head holding a row is never changed
}

// A population pedigree of 50 records: its parents are looked up some records
// after each is read, so marks from its first, middle and last records all count.
// Animal k (rows 1..40) is named as a sire by record k when k is odd and as a dam
// by record 51 - k when k is a multiple of 3; the others are named nowhere.
TEST(Pedigree, PopulationMarksFromEveryRecord) {
  Store st;
  std::string ped;
  for (int k = 1; k <= 40; ++k) ped += std::string(k % 2 ? "M " : "F ") + std::to_string(k) + " 0 0 2000 A\n";
  load_pedigrees(st, ped);
  link_parents(st, nullptr);
  build_progeny_lists(st);
  int sire[51] = {}, dam[51] = {};
  for (int k = 1; k <= 40; ++k) {
    if (k % 2 == 1) sire[k] = k;
    if (k % 3 == 0) dam[51 - k] = k;
  }
  std::string pop;
  for (int r = 1; r <= 50; ++r) {
    pop += "M " + std::to_string(1000 + r) + " " + std::to_string(sire[r]) + " " + std::to_string(dam[r]) + "\n";
  }
  TextFile f;
  f.open_text("../pedigrees.txt", pop);
  mark_population(st, f);
  for (int k = 1; k <= 40; ++k) {
    const int32_t row = row_of(st, k);
    const bool as_sire = k % 2 == 1, as_dam = k % 3 == 0;
    EXPECT_EQ(st.lastp(2, row), as_sire ? -1 : 0) << k;
    EXPECT_EQ(st.lastp(3, row), as_dam ? -1 : 0) << k;
    EXPECT_EQ(st.lastp(1, row), as_sire || as_dam ? -1 : 0) << k;
  }
}

TEST(Pedigree, SameRowAsSireAndDamDoesNotLoop) {
  Store st;
  load_pedigrees(st, "M 1 0 0 2000 P\nM 2 1 0 2001 A\nM 3 1 1 2002 B\n");
  link_parents(st, nullptr);
  build_progeny_lists(st);
  EXPECT_EQ(st.lastp(2, 1), 3);
  EXPECT_EQ(st.nextp(2, 1, 3), 2);
  EXPECT_EQ(st.nextp(2, 2, 3), 2);  // not 3 itself
  int visits = 0;
  walk_progeny(st, 1, 2, [&](int32_t) { return ++visits < 100; });
  EXPECT_EQ(visits, 2);
}

TEST(Pedigree, ParentAfterChildIsDropped) {
  Store st;
  load_pedigrees(st, "M 2 3 0 2001 CHILD\nM 3 0 0 2000 SIRE\nM 4 4 0 2000 SELF\n");
  testing::internal::CaptureStdout();
  link_parents(st, nullptr);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(st.parent(1, 1), 0);
  EXPECT_EQ(st.parent(1, 3), 0);
  EXPECT_EQ(out,
            " progeny CHILD             must follow parent SIRE              in pedigree.file\n"
            " progeny SELF              must follow parent SELF              in pedigree.file\n");
}
