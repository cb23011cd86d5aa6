// An earlier import's output directory, which is also the working directory of the
// earlier tavrel run. A new import with --earlier continues its numbers, so that the
// earlier files mean the same in the new run: animals keep their number and
// identifier (ids.tsv), the segments are the same (segments.txt, hap.Xseg), and each
// segment's allele strings keep their haplotype number (hap.list). Its pedigree.file,
// hap.found and hap.filled become the new directory's pedigree.priors,
// hap.foundpriors and hap.filledpriors, and tavrel then searches only the animals
// with new haplotypes.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "import/numbering.h"
#include "import/segments.h"

namespace timp {

// One segment's catalogue: allele string (1 REF, 2 ALT) -> number.
struct EarlierCatalogue {
  std::unordered_map<std::string, uint32_t> number;
  std::vector<std::string> alleles;  // [number - 1]
};

struct Earlier {
  std::string dir;
  std::vector<std::string> orig, ident;               // [number - 1]
  std::unordered_map<std::string, int64_t> number;    // original ID -> number
  std::vector<SegmentRange> ranges;                   // segment order, with their marker counts
  int32_t first_x = 1;                                // first X-specific segment
  std::vector<EarlierCatalogue> cats;                 // [segment - 1]

  std::string file(const std::string& name) const;
};

// The earlier run's files that the new directory takes over, and their new names.
struct PriorsCopy {
  const char* from;
  const char* to;
};
inline constexpr PriorsCopy kPriorsCopies[] = {
    {"pedigree.file", "pedigree.priors"}, {"hap.found", "hap.foundpriors"}, {"hap.filled", "hap.filledpriors"}};

// Reads ids.tsv, segments.txt, hap.Xseg and hap.list of `dir` and checks that the
// files to copy are there. Throws InputError naming the file (and line) that is
// missing or does not read.
Earlier read_earlier(const std::string& dir);

// Puts the segments in the earlier order and continues their numbering. Throws
// InputError, naming `vcf`, when the VCF's markers do not fit the earlier segments:
// a segment without markers or with another number of them, or one that is
// X-specific in one import and not in the other.
void fit_earlier(const Earlier& e, const std::string& vcf, std::vector<NumberedSegment>& segs,
                 std::vector<size_t>& order, int32_t& first_x);

// Renumbers one segment: strings of the earlier catalogue keep their number, new
// ones follow the largest (in the order of `s`'s own numbers, most frequent first);
// every earlier string stays in the catalogue, with count 0 when no sample carries it.
void continue_numbering(NumberedSegment& s, const EarlierCatalogue& old);

}  // namespace timp
