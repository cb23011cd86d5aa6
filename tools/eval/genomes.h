// The haplotypes of the genotyped animals (hap.found) and the first X-specific
// segment (hap.Xseg), for the parent-check percentages:
// 100 x shared autosomal segments / (animal's homozygous segments + autosomal
// segments), a segment being shared when one of the animal's nonzero numbers occurs
// in the parent's pair; homozygous segments are counted over all segments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "eval/truth.h"

namespace teval {

struct Genomes {
  int32_t segs = 0, xseg = 1;
  std::vector<int32_t> gidx;   // by truth index: genotyped index, -1 = no haplotypes
  std::vector<int32_t> hap;    // genotyped index g: 2 x segs numbers from g * 2 * segs
  std::vector<int32_t> nhomo;  // by genotyped index
  std::vector<uint8_t> searched;  // by truth index: its haplotypes are new in this run

  bool has(int32_t x) const { return x >= 0 && gidx[static_cast<size_t>(x)] >= 0; }
  // Check percentage of `parent` for `animal`; negative when either has no haplotypes.
  float check(int32_t animal, int32_t parent) const;
};

// Reads hap.Xseg and hap.found of `dir` (and in a rerun, when pedigree.priors holds a
// record, the animals of hap.foundpriors, which are not searched again).
bool read_genomes(const std::string& dir, const Truth& t, Genomes& g, std::string& err);

}  // namespace teval
