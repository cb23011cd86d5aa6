// The dams without haplotypes of pedigree.file, their genotyped progeny, and the
// haplotype each progeny received from its dam on each segment, as far as the data
// tell it.
#pragma once

#include <cstdint>
#include <vector>

#include "repair/output.h"
#include "repair/population.h"

namespace trep {

// The maternal haplotype v of a progeny on segment k.
struct Seen {
  int32_t k = 0, v = 0;
};

struct Pool {
  int32_t dam = 0;               // row
  std::vector<int32_t> progeny;  // genotyped indexes
};

// Rows of the dams without haplotypes in pedigree.file and their genotyped progeny
// under the suggested pedigree, in row order.
std::vector<Pool> dam_pools(const Population& p, const Suggested& s);

// The genotyped progeny of each sire without haplotypes under the suggested
// pedigree, by the sire's row: a progeny's paternal half-sibs.
struct HalfSibs {
  std::vector<int32_t> at;    // rows 0..nfile+1: start of each sire's progeny
  std::vector<int32_t> kids;  // genotyped indexes
  const int32_t* begin(int32_t row) const { return kids.data() + at[static_cast<size_t>(row)]; }
  const int32_t* end(int32_t row) const { return kids.data() + at[static_cast<size_t>(row) + 1]; }
};
HalfSibs half_sibs(const Population& p, const Suggested& s);

// Appends the maternal haplotypes of progeny row a (genotyped index g) to `out`, on
// the segments where the data tell them: its one number where it has the same on
// both haplotypes; else the number not shared with its sire when the sire has
// haplotypes. A sire without haplotypes is read through his other genotyped
// progeny: a number of the progeny that many of them carry and its other number
// few, is his.
void maternal(const Population& p, const Suggested& s, const HalfSibs& hs, int32_t a, int32_t g,
              std::vector<Seen>& out);

}  // namespace trep
