// Reading phased genotypes with htslib: a VCF (plain or bgzipped) or a BCF, record
// block by record block. The records of a block are read in order on one thread and
// then parsed and decoded in parallel, each into its own slot, so the result does
// not depend on the thread count.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "import/chroms.h"

namespace timp {

// Per haplotype of a sample, one code byte: bit 0 the allele (0 REF, 1 ALT) and,
// when the haplotype is unknown at this marker, one of these reasons.
inline constexpr uint8_t kMissing = 2;    // allele missing
inline constexpr uint8_t kUnphased = 4;   // heterozygous genotype written unphased
inline constexpr uint8_t kHaploid = 8;    // one allele where two belong
inline constexpr uint8_t kUnknown = kMissing | kUnphased | kHaploid;

enum class SiteKind : uint8_t { kSnp, kMultiAllelic, kNotSnp, kNoGenotypes };

struct VcfSite {
  std::string chrom;
  int64_t pos = 0;
  int64_t number = 0;  // record number in the file, from 1
  SiteKind kind = SiteKind::kSnp;
  char ref = 0, alt = 0;            // kSnp: the two bases
  int64_t het = 0, phased_het = 0;  // heterozygous genotypes, and those written phased
  std::vector<uint8_t> gt;          // kSnp: 2 codes per sample, first haplotype first
};

class VcfReader {
 public:
  // Opens `path` and reads its header; throws InputError when it is not a VCF or BCF
  // with samples. `threads` > 1 also decompresses on helper threads.
  VcfReader(const std::string& path, int threads);
  ~VcfReader();
  VcfReader(const VcfReader&) = delete;
  VcfReader& operator=(const VcfReader&) = delete;

  const std::vector<std::string>& samples() const { return samples_; }
  const std::string& path() const { return path_; }
  // "line L (record N)" for a VCF, "record N" for a BCF.
  std::string where(int64_t number) const;

  // Reads the next records (at most `max`) into `out` and decodes them; `male`[i]
  // says whether sample i is male (his X may be haploid). Returns the count, 0 at the
  // end of the file. Throws InputError for a record that cannot be read.
  size_t next_block(std::vector<VcfSite>& out, size_t max, const std::vector<uint8_t>& male, const ChromRules& chroms);

 private:
  struct Hts;
  std::unique_ptr<Hts> h_;
  std::string path_;
  std::vector<std::string> samples_;
  int64_t records_ = 0, header_lines_ = 0;
  bool text_ = false;
};

}  // namespace timp
