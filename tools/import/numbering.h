// Numbering the haplotypes of one segment: the distinct allele strings carried by the
// samples, numbered by how often they occur (1 the most common; equal counts in the
// order of first occurrence, sample by sample, first haplotype first). A haplotype
// with an unknown allele anywhere in the segment gets number 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace timp {

struct NumberedSegment {
  int32_t chrom = 0;    // chromosome number (order of first appearance, from 1)
  bool xspec = false;   // an X-specific segment
  int32_t len = 0;      // markers
  std::string chrom_name;           // the VCF's name of the chromosome
  int64_t first = 0, last = 0;      // positions of the first and last marker
  int32_t range = -1;               // index of its segment-file range, -1 without one
  uint64_t key = 0;                 // fingerprint of its markers' positions and bases
  std::vector<uint32_t> hap;          // [2 * k + j]: number of sample k's haplotype j
  std::vector<uint32_t> count;        // [number - 1]: haplotypes carrying it
  std::vector<std::string> alleles;   // [number - 1]: one digit per marker, 1 REF, 2 ALT
};

// Per used sample: segments with an unknown haplotype, and the genotype codes behind them.
struct UnknownTally {
  std::vector<int32_t> segs;
  std::vector<int64_t> missing, unphased, haploid;
  void resize(size_t n) {
    segs.assign(n, 0);
    missing.assign(n, 0);
    unphased.assign(n, 0);
    haploid.assign(n, 0);
  }
};

// Numbers the segment whose markers' code columns are cols[0..len) (two codes per VCF
// sample, as VcfReader decodes them), over the VCF samples `used` in that order.
// Runs its per-sample work on the OpenMP threads.
void number_segment(const std::vector<const uint8_t*>& cols, const std::vector<int32_t>& used,
                    NumberedSegment& out, UnknownTally& tally);

}  // namespace timp
