// Report lines of bestmatches and bestmatchesEXTRA, read by their fixed columns:
// sex (1), animal (3-19), dam code (20-21), tag (22-27), match code (28-31),
// ancestor (32-48), three related animals (50-66, 68-84, 86-102) and five numbers of
// six columns from column 103 (expected, ancestor, 1st, 2nd, 3rd).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "eval/truth.h"

namespace teval {

inline constexpr int32_t kUnknownAnimal = -2;  // an identifier that is not in the truth file

struct ReportLine {
  int32_t animal = -1;             // truth index of the animal
  std::string tag;                 // the tag without blanks: DAM1, SIRE, PGS, MGS, MGGS, ...
  std::string code;                // match code, 4 characters
  int32_t anc = -1;                // -1 for "  UNK000000000000"
  std::array<int32_t, 3> rel{-1, -1, -1};
  std::array<float, 5> num{};      // expected, ancestor, 1st, 2nd, 3rd
};

// Appends the lines of one report file (its header line skipped); false with a
// message naming the file and line for a line that is not a report line or names an
// animal that is not in the truth file.
bool read_report(const std::string& path, const Truth& t, std::vector<ReportLine>& out, std::string& err);

}  // namespace teval
