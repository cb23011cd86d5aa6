// The haplotype catalogue: per segment, numbered allele strings. The founder
// catalogue of a segment is a family of strings that descend from one another by a
// few allele changes, numbered by frequency (number 1 the most common). Numbers
// above it are recombinant haplotypes, crossovers of two existing strings, added as
// the population is bred; a crossover that gives an existing string reuses its number.
#pragma once

#include <cstdint>
#include <vector>

#include "common/rng.h"
#include "sim/params.h"

namespace tsim {

using hap16 = uint16_t;  // haplotype number within a segment
inline constexpr int32_t kMaxHapNumber = 65535;

struct Segment {
  int32_t len = 0;    // alleles in the string
  int32_t words = 0;  // 64-bit words per string
  int32_t chrom = 0;
  int32_t locus = 0;  // position of the first allele, counting all segments
  int32_t nbase = 0;  // founder haplotypes: numbers 1..nbase
  std::vector<uint64_t> bits;   // string of haplotype h at (h - 1) * words; allele i is bit i
  std::vector<hap16> similar;   // [h - 1]: a haplotype differing from h at few alleles
  std::vector<double> cum;      // cumulative founder frequencies over 1..nbase
  std::vector<uint32_t> count;  // [h - 1]: occurrences among the written haplotypes
  std::vector<hap16> table;     // open addressing: haplotype numbers by string (0 = empty)
  int32_t size() const { return static_cast<int32_t>(similar.size()); }
  const uint64_t* str(hap16 h) const { return bits.data() + static_cast<size_t>(h - 1) * static_cast<size_t>(words); }
  bool allele(hap16 h, int i) const { return (str(h)[i >> 6] >> (i & 63)) & 1U; }
};

class Catalogue {
 public:
  // Lays out the segments on the chromosomes and draws every founder catalogue.
  void build(const SimParams& p, tools::Rng& rng);
  // A founder haplotype, drawn by frequency.
  hap16 draw(int s, tools::Rng& rng) const;
  // The haplotype with alleles 0..cut-1 of `a` and cut..len-1 of `b`. When the
  // segment holds kMaxHapNumber haplotypes already, a new string is not added and
  // `a` is returned.
  hap16 crossover(int s, hap16 a, hap16 b, int cut);

  int32_t segs() const { return static_cast<int32_t>(seg_.size()); }
  int32_t autosomal() const { return autosomal_; }
  Segment& seg(int s) { return seg_[static_cast<size_t>(s)]; }
  const Segment& seg(int s) const { return seg_[static_cast<size_t>(s)]; }
  // First segment of each chromosome, and one past the last segment at the end.
  const std::vector<int32_t>& chrom_start() const { return chrom_start_; }

 private:
  hap16 find_or_add(int s, const uint64_t* str, hap16 similar);
  void rehash(Segment& sg);

  std::vector<Segment> seg_;
  std::vector<int32_t> chrom_start_;
  int32_t autosomal_ = 0;
  std::vector<uint64_t> scratch_;
};

}  // namespace tsim
