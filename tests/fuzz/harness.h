// Shared pieces of the fuzz targets: an input failure ends the run by throwing, so
// one fuzz input that is rightly rejected does not end the fuzzer; a small fixed
// working set of inputs for the targets that fuzz one file on top of the others;
// and the invariants every accepted input must leave in the tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../loadinputs.h"
#include "input/hapinput.h"
#include "input/linking.h"
#include "input/pedigree.h"
#include "store/store.h"
#include "base/tablesize.h"
#include "base/fail.h"

namespace tavfuzz {

struct RunEnded {
  int status;
};

[[noreturn]] inline void throw_end(int status) { throw RunEnded{status}; }

// Call at the start of every input: failures throw, and the tables may use 16 MB
// (absurd sizes end with the memory message instead of exhausting the fuzzer).
inline void install_hook() {
  tav::set_fail_hook(&throw_end);
  tav::set_table_memory_limit(16 << 20);
}

// Splits fuzz data into `n` texts at the byte 0x01 (missing parts are empty).
inline std::vector<std::string> split_parts(const uint8_t* data, size_t size, size_t n) {
  std::vector<std::string> parts(n);
  size_t k = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0x01 && k + 1 < n) {
      ++k;
      continue;
    }
    parts[k].push_back(static_cast<char>(data[i]));
  }
  return parts;
}

// True when the data holds the byte 0x01 (the targets then read the priors file too).
inline bool has_part_break(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0x01) return true;
  }
  return false;
}

[[noreturn]] inline void broken(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  __builtin_trap();
}

// Pedigree links and progeny lists: every parent and every next member of a list
// is an earlier row, so every walk over a list ends.
inline void check_links(const tav::Store& st) {
  for (int32_t r = 1; r <= st.nrec; ++r) {
    if (st.sire(r) < 0 || st.sire(r) >= r || st.dam(r) < 0 || st.dam(r) >= r) broken("parent row");
    for (int k = 1; k <= 3; ++k) {
      const int32_t head = st.lastp(k, r);
      if (head < -1 || head > st.nrec) broken("progeny list head");
      for (int j = 1; j <= 2; ++j) {
        const int32_t next = st.nextp(k, j, r);
        if (next < 0 || next >= r) broken("progeny list link");
      }
    }
  }
}

// Genotyped indexes: every table entry lies within the tables.
inline void check_genotyped(tav::Store& st) {
  if (st.ngeno < 0 || st.ngeno > st.gcap) broken("ngeno");
  if (st.segs < 0 || st.segs > st.hapstride) broken("segs");
  // The haplotype numbers live in one of two tables, 16 or 32 bits wide.
  const size_t cells = st.narrow ? st.hap16.size() : st.hap.size();
  if (cells != (static_cast<size_t>(st.gcap) + 1) * 2 * static_cast<size_t>(st.hapstride)) broken("hap size");
  if ((st.narrow ? st.hap.size() : st.hap16.size()) != 0) broken("both haplotype tables");
  if (st.ngeno > 0 && static_cast<int64_t>(st.xseg) - 1 > st.hapstride) broken("xseg");
  for (int32_t g = 1; g <= st.gcap; ++g) {
    const int32_t row = st.grow[static_cast<size_t>(g)];
    if (row < 0 || row > st.nrec) broken("grow");
    if (row > 0 && st.genoidx(row) < 1) broken("genoidx of a genotyped row");
  }
  for (int32_t r = -1; r <= st.nrec; ++r) {
    if (st.genoidx(r) < 0 || st.genoidx(r) > st.gcap) broken("genoidx");
  }
}

// Pedigree of the targets that fuzz one haplotype-side file: animals 1 to 8 over
// three generations, 9 and 10 only in the earlier run's pedigree.
inline const char* kPedigree =
    "M 1 0 0 19900101 S1\nF 2 0 0 19910101 D2\nM 3 1 2 19950101 S3\nF 4 1 2 19960101 D4\n"
    "M 5 3 4 20000101 A5\nF 6 3 4 20010101 A6\nM 7 5 6 20050101 A7\nF 8 5 6 20060101 A8\n";
inline const char* kPriors = "M 1 0 0 19900101 S1\nM 9 0 0 19800101 P9\nF 10 9 0 19850101 P10\n";

// A haplotype-list line in its fixed columns.
inline std::string list_line(int hap, int seg, const char* digits) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%10s%10s%10d%3d%3d%7d%8d%6d %s\n", "50000", "100000", hap, 1, 1, seg,
                seg * 100, 3, digits);
  return buf;
}

// Haplotypes 1 and 2 on segments 1..5; segments 1..3 autosomal.
inline std::string list_text() {
  std::string s = "1\ntitle\n";
  for (int seg = 1; seg <= 5; ++seg) s += list_line(1, seg, "101") + list_line(2, seg, "010");
  return s;
}

// Haplotypes of animals 1 to 8 (two lines each).
inline std::string found_text() {
  std::string s = "1\ntitle\n0 0 1\n";
  for (int a = 1; a <= 8; ++a) {
    for (int pnt = 1; pnt <= 2; ++pnt) {
      s += std::to_string(a) + " " + std::to_string(pnt) + " 1 5";
      for (int seg = 1; seg <= 5; ++seg) s += " " + std::to_string((a + pnt + seg) % 2 + 1);
      s += "\n";
    }
  }
  return s;
}

// Reads the fixed pedigree (with the earlier run's, when `priors`) and links it.
inline void load_pedigree(tav::Store& st, bool priors) {
  tav::TextFile ped, pri, pop;
  ped.open_text("pedigree.file", kPedigree);
  pri.open_text("pedigree.priors", priors ? kPriors : "");
  pop.open_text("../pedigrees.txt", "M 11 7 8\n");
  tavtest::load_pedigrees(st, ped, pri);
  tav::link_parents(st, nullptr);
  tav::build_progeny_lists(st);
  tav::mark_population(st, pop);
}

// The fixed haplotype list and hap.Xseg.
inline void load_list(tav::Store& st) {
  tav::TextFile list, xseg;
  list.open_text("hap.list", list_text());
  xseg.open_text("hap.Xseg", "x\n4\n");
  tav::read_haplist(st, list, xseg);
}

}  // namespace tavfuzz
