// PLINK 1 text files of the genotyped animals, for running a general-purpose
// relationship tool on the same animals: PREFIX.map has one line per allele position
// of every segment, PREFIX.ped one line per genotyped animal (the animals of
// hap.found, in its order) with the two alleles at each position taken from the
// allele strings of the animal's two written haplotypes.
#pragma once

#include <string>

#include "common/outbuf.h"
#include "sim/catalogue.h"
#include "sim/population.h"

namespace tsim {

// One line per allele position, in segment order: chromosome (the segment's own, X
// for the X-specific segments), variant s<segment>_<position>, genetic distance 0,
// and the position's locus number as base-pair position.
void write_plink_map(const Catalogue& cat, tools::OutBuf& f);

// The .ped line of animal `x` whose written haplotype numbers are w1[s], w2[s]: family
// 0, the animal number, no parents, sex 1 (male) or 2 (female), phenotype -9, then per
// position the allele of w1 and of w2 (1 and 2, as in hap.list). Replaces `line`.
void plink_ped_line(const Catalogue& cat, const Animal& x, const hap16* w1, const hap16* w2, std::string& line);

}  // namespace tsim
