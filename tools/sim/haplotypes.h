// Breeding the haplotypes: every animal that is genotyped, or has a genotyped
// descendant, receives per segment one haplotype of each parent, chosen with linkage
// along the chromosome, with an occasional crossover inside a segment that makes a
// recombinant haplotype. The haplotype lines of genotyped animals are written as they
// are made, in row order, with imputation noise; an animal's haplotypes are kept only
// until its last descendant that needs them has been made.
#pragma once

#include <cstdint>

#include "common/outbuf.h"
#include "sim/catalogue.h"
#include "sim/population.h"
#include "sim/vcf.h"

namespace tsim {

struct HapFiles {
  tools::OutBuf found, filled;             // hap.found, hap.filled
  tools::OutBuf foundpriors, filledpriors; // open only when the earlier run is written
  int32_t priors_before = 0;               // animals born before this date were in the earlier run
  tools::OutBuf plinkped;                  // PLINK 1 genotypes; open only when asked for
  VcfHaps* vcf = nullptr;                  // collects the written numbers for --vcf
};

struct HapStats {
  int64_t bred = 0;      // animals whose haplotypes were made
  int64_t peak_live = 0; // most animals whose haplotypes were held at once
  int64_t written = 0;   // genotyped animals written
};

// Writes the start lines and the lines of every genotyped animal; adds recombinant
// haplotypes to `cat` and counts every written number in it.
void breed_haplotypes(const SimParams& p, const Population& pop, Catalogue& cat, HapFiles& files,
                      HapStats& stats);

// The start of hap.found / hap.foundpriors: selector 1, a title, and the line of block 1
// that opens the haplotype lines.
void write_found_start(tools::OutBuf& f);
// The two title lines of hap.filled / hap.filledpriors.
void write_filled_start(tools::OutBuf& f);

}  // namespace tsim
