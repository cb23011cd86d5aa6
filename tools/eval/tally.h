// Counting tavrel's verdicts against the truth: for each kind of verdict, how many
// report lines were right and wrong, and how many true cases got no right line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "eval/genomes.h"
#include "eval/reports.h"
#include "eval/truth.h"

namespace teval {

struct Tally {
  int64_t right = 0, wrong = 0, missed = 0;
};

struct Row {
  std::string name;   // kind of verdict
  std::string lines;  // the report lines that make it
  Tally t;
};

struct EvalResult {
  int64_t animals = 0, searched = 0;
  std::vector<Row> rows;
  // Check percentages of recorded parents with haplotypes, split by the truth.
  std::vector<float> sire_true, sire_wrong, dam_true, dam_wrong;
  // Recorded parents whose rejection (or not) in the reports differs from their check
  // percentage against the 60 (sire) and 40 (dam) thresholds.
  int64_t disagree = 0;
  const Tally* find(std::string_view name) const;
};

EvalResult evaluate(const Truth& t, const Genomes& g, const std::vector<ReportLine>& lines);
// The table: one row per kind of verdict with precision and recall.
void print_table(const EvalResult& r, std::FILE* out);

}  // namespace teval
