// The working directory as tavrel reads it, loaded into a store by the program's own
// readers (so bad input ends the run with tavrel's message and status), with what
// the repair needs beside it: each row's animal number, the parent numbers exactly
// as pedigree.file records them, and birth dates as day numbers.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/store.h"

namespace trep {

struct Population {
  tav::Store st;
  int32_t n = 0;                   // autosomal segments compared (xseg - 1)
  bool priors = false;             // pedigree.priors holds records
  std::vector<int32_t> num;        // animal number of each row 0..nrec
  std::vector<int32_t> recnum[2];  // recorded sire (0) and dam (1) numbers, rows 0..nfile
  std::vector<int32_t> day;        // birth date as a day number, -1 undated; rows 0..nrec

  int32_t row_of(int32_t number) const;
  // The clone group of genotyped index g: its key animal's number, or the
  // animal's own number when it is in no group.
  int32_t group(int32_t g) const;
  bool female(int32_t row) const { return st.female(row); }
  bool dated(int32_t row) const { return day[static_cast<size_t>(row)] >= 0; }
};

// Loads the working directory `dir` ("." for the current one) as tavrel would.
// The readers' console lines go to standard error; a failure ends the process with
// tavrel's message (on standard error) and status.
void load_population(const std::string& dir, Population& p);

// Day number of an 8-character date YYYYMMDD: days since a fixed origin for a
// calendar date, a value that keeps the text order otherwise; -1 for a year of 0.
int32_t day_number(const char* date);

// Original identifiers from ids.tsv (number, identifier, original; a header line),
// by animal number; empty when the file is absent.
std::unordered_map<int32_t, std::string> read_ids(const std::string& path);

}  // namespace trep
