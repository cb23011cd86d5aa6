// Scoring a whole pedigree against the truth, role by role (sire, dam): the true
// parents it keeps, the wrong recorded parents it removes or replaces, the true
// parents it finds where the record lacks them or has them wrong, and the sires of
// dams without haplotypes (their progeny's maternal grandsire). The recorded
// pedigree of the truth file scores as the starting point.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "eval/tally.h"
#include "eval/truth.h"

namespace teval {

// Parents of each animal of the truth (by index, -1 none or unknown).
struct PedParents {
  std::string name;
  std::vector<int32_t> sire, dam;
};

// The recorded parents of the truth file.
PedParents recorded_pedigree(const Truth& t);
// A pedigree file (sex, animal, sire, dam, ... per line, blanks or commas between;
// animals not in the truth are passed over). False with a message naming the line.
bool read_pedigree(const std::string& path, const Truth& t, PedParents& p, std::string& err);

struct PedRow {
  std::string name, scope;
  Tally t;
};

// The rows for one pedigree.
std::vector<PedRow> score_pedigree(const Truth& t, const PedParents& p);

// One table: the rows of each pedigree side by side.
void print_pedigree_table(const std::vector<PedParents>& peds, const std::vector<std::vector<PedRow>>& rows,
                          std::FILE* out);

}  // namespace teval
