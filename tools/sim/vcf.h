// The genotyped animals as a tavrel-import user would have them: phased genotypes in
// a VCF, the pedigree and the population pedigree as CSV tables with dashed birth
// dates, the imputed-only animals, the clone groups and the segments. Importing
// these gives back this working directory's pedigree, segments, row order and
// identifiers.
//
//   PREFIX.vcf.gz          bgzipped VCF (PREFIX.vcf, plain, when built without htslib):
//                          one record per allele position (chromosome and position as
//                          in --plink, REF A = allele 1, ALT G = allele 2), samples in
//                          hap.found order, GT a|b from the two written haplotypes; a
//                          male's X haploid
//   PREFIX.pedigree.csv    animal,sire,dam,sex,birth_date of pedigree.file, IDs the
//                          17-character identifiers
//   PREFIX.population.csv  the same for ../pedigrees.txt; animals outside the pedigree
//                          are named OUT and their number in nine digits
//   PREFIX.imputed.txt     IDs of the animals with genotype-source code 0
//   PREFIX.clones.txt      clone.keys as groups: key animal, then its clones
//   PREFIX.segments.txt    chromosome, first and last position of every segment
#pragma once

#include <string>
#include <vector>

#include "sim/catalogue.h"
#include "sim/population.h"

namespace tsim {

// The written haplotype numbers of the genotyped animals, in hap.found order.
struct VcfHaps {
  std::vector<int32_t> animal;  // indexes into Population::a
  std::vector<hap16> hap;       // per animal: the first line's segs numbers, then the second's
};

// Writes the files above; false with a message in `err` when one cannot be written.
bool write_vcf_export(const std::string& prefix, const Population& pop, const Catalogue& cat, const VcfHaps& haps,
                      std::string& err);

}  // namespace tsim
