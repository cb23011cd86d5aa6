// tavrel-import's settings, from its command line.
#pragma once

#include <cstdint>
#include <string>

#include "import/chroms.h"

namespace timp {

struct ImportOptions {
  std::string vcf, pedigree, out;
  bool fam = false;         // the pedigree is a PLINK .fam file
  bool force = false;       // replace an existing output directory
  int32_t markers = 50;     // markers a segment
  std::string segments;     // segment file; empty = fixed count
  ChromRules chroms;
  bool maternal_first = false;
  std::string imputed, clones, population;
  std::string earlier;      // an earlier import's directory: continue its numbers, write the priors files
  double max_unknown = 0.05;
  int threads = 0;          // 0: as many as the machine offers, at most 8
  bool quiet = false;
};

// Parses the command line; exits with kExitUsage on a bad one, and after --help or
// --version with status 0.
ImportOptions parse_options(int argc, char** argv);

}  // namespace timp
