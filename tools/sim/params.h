// Settings of one simulated population.
#pragma once

#include <cstdint>
#include <string>

namespace tsim {

struct SimParams {
  std::string out = "work";  // working directory; ../pedigrees.txt is written beside it
  std::string truth;         // truth file; empty = <out>/../truth.txt
  uint64_t seed = 1;
  int64_t animals = 20000;   // records of pedigree.file
  double genotyped = 0.2;    // share of those records with haplotypes
  int generations = 6;       // the pedigree spans about five years per generation
  int autosomal = 570;       // autosomal segments
  int xsegs = 30;            // X-specific segments (after the autosomal ones)
  int seglen = 50;           // mean alleles per segment
  double wrong_sire = 0.05;  // per record with a sire
  double wrong_dam = 0.02;   // per record with a dam
  double missing_sire = 0.03;
  double missing_dam = 0.03;
  double missing_mgs = 0.05;  // per dam: her own sire left out, so her calves lack an MGS
  double noise = 0.002;       // imputation noise per written haplotype number
  double recomb = 0.001;      // crossover inside a segment, per segment and meiosis
  double imputed = 0.05;      // share of genotyped animals with haplotypes from imputation only
  int clones = -1;            // clone groups; -1 = about one per 1,000 genotyped animals
  bool priors = false;        // also write the earlier run's files for a rerun
  std::string plink;          // also write PLINK 1 genotypes to <plink>.ped and .map; empty = no
  std::string vcf;            // also write the files of a tavrel-import user under this prefix; empty = no
  bool quiet = false;
};

}  // namespace tsim
