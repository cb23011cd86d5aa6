// The genotype pass: streams the VCF block by block, cuts it into segments, numbers
// each segment's haplotypes as soon as it is complete, and counts what it passes over.
#pragma once

#include <cstdint>
#include <vector>

#include "import/animals.h"
#include "import/earlier.h"
#include "import/log.h"
#include "import/numbering.h"
#include "import/options.h"

namespace timp {

struct Genotypes {
  std::vector<NumberedSegment> segs;  // in the order they were finished
  std::vector<size_t> order;          // output order: autosomal segments, then X-specific
  int32_t first_x = 1;                // number of the first X-specific segment
  std::vector<int64_t> numbers;       // animal numbers of the used samples, in VCF order
  std::vector<uint8_t> imputed;       // [k]: the used sample k is imputed only
  int64_t records = 0, markers = 0;
};

// With `earlier`, its segments are used and its numbering goes on. Throws InputError
// for a file that cannot be read, is not phased, is not sorted, gives no usable
// marker or does not fit the earlier segments.
Genotypes read_genotypes(const ImportOptions& o, const Herd& h, const Earlier* earlier, ImportLog& log);

}  // namespace timp
