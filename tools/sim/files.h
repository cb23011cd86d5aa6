// The files of a simulated working directory besides the haplotype lines: the
// pedigrees, clone groups, truth file, haplotype catalogue and first X segment.
#pragma once

#include <cstdint>
#include <string>

#include "common/outbuf.h"
#include "sim/catalogue.h"
#include "sim/population.h"

namespace tsim {

// pedigree.file, ../pedigrees.txt, clone.keys and, when `priors_before` > 0,
// pedigree.priors (the records of the animals born before that date).
void write_pedigrees(const Population& pop, int32_t priors_before,
                     tools::OutBuf& pedfile, tools::OutBuf& population, tools::OutBuf& clonekeys,
                     tools::OutBuf* pedpriors);
// The truth file: every animal's true and recorded parents, haplotype status, clone
// group and planted errors.
void write_truth(const SimParams& p, const Population& pop, tools::OutBuf& f);
// hap.list (selector 1, title, one line per haplotype seen among the genotyped
// animals) with frequencies from the written haplotypes.
void write_haplist(const Catalogue& cat, tools::OutBuf& f);
// hap.Xseg: a title and the first X-specific segment.
void write_xseg(const Catalogue& cat, tools::OutBuf& f);

}  // namespace tsim
