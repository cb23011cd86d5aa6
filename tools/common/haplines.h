// One line of a haplotype list in its fixed columns: frequency and running total
// (10 columns, 5 decimals each), haplotype number (10), chromosome (3), block (3),
// segment (7), locus (8), length (6), a blank, the allele digits.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/outbuf.h"

namespace tools {

inline void haplist_line(OutBuf& f, double freq, double cum, int64_t hapno, int32_t chrom, int32_t segment,
                         int64_t locus, int32_t len, std::string_view alleles) {
  f.real(freq, 10, 5).real(cum, 10, 5).num(hapno, 10).num(chrom, 3).num(1, 3).num(segment, 7);
  f.num(locus, 8).num(len, 6).ch(' ').text(alleles).ch('\n');
}

}  // namespace tools
