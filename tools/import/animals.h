// From the pedigree tables and the lists to numbers: the animals of the pedigree
// (number = row), those only the population table holds, the records of
// ../pedigrees.txt, the imputed-only marks and the clone groups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/log.h"
#include "import/options.h"
#include "import/pedorder.h"
#include "import/writefiles.h"

namespace timp {

struct Herd {
  Pedigree ped;
  Animals animals;
  std::vector<PopRecord> population;           // records of ../pedigrees.txt
  std::vector<uint8_t> imputed;                // [row - 1]: listed as imputed only
  std::vector<uint8_t> expect_typed;           // [row - 1]: should have genotypes (lists, genotyped column)
  std::vector<std::vector<int64_t>> clones;    // groups of animal numbers, key first
};

// Reads the pedigree table, the population table and the lists named in `o`.
// Throws InputError.
Herd read_herd(const ImportOptions& o, ImportLog& log);

}  // namespace timp
