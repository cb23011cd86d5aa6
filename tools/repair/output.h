// The repair's files: pedigree.suggested (pedigree.file's rows in its order, with the
// parents changed) and changes.tsv (one line per decision), each written to a
// temporary file that is renamed only when it is complete.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "repair/decide.h"
#include "repair/population.h"

namespace trep {

// Parent numbers of each row 1..nfile, sire and dam, as the suggested pedigree has them.
struct Suggested {
  std::vector<int32_t> parent[2];
};
Suggested recorded_parents(const Population& p);
void apply_decisions(const std::vector<Decision>& ds, Suggested& s);

// One pedigree record in the free form tavrel reads: sex, animal, sire, dam, date,
// identifier (quoted when it holds blanks, commas or quotes).
std::string pedigree_line(const Population& p, int32_t row, int32_t sire, int32_t dam);

// Writes `path` through `path`.tmp; false with a message in `err`.
bool write_pedigree(const std::string& path, const Population& p, const Suggested& s, std::string& err);
bool write_changes(const std::string& path, const Population& p, const std::vector<Decision>& ds,
                   const std::unordered_map<int32_t, std::string>& ids, std::string& err);

// The header line of changes.tsv (without the newline).
extern const char kChangesHeader[];

}  // namespace trep
