// From the pedigree tables and the lists to numbers: the animals of the pedigree
// (number = row, or with an earlier import its numbers first and new animals after
// them), those only the population table holds, the records of ../pedigrees.txt, the
// imputed-only marks and the clone groups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/earlier.h"
#include "import/log.h"
#include "import/options.h"
#include "import/pedorder.h"
#include "import/writefiles.h"

namespace timp {

struct Herd {
  Pedigree ped;
  Animals animals;                             // by animal number
  std::vector<int64_t> num;                    // [row - 1]: the animal number of the row
  std::vector<PopRecord> population;           // records of ../pedigrees.txt
  std::vector<uint8_t> imputed;                // [row - 1]: listed as imputed only
  std::vector<uint8_t> expect_typed;           // [row - 1]: should have genotypes (lists, genotyped column)
  std::vector<std::vector<int64_t>> clones;    // groups of animal numbers, key first
};

// Reads the pedigree table, the population table and the lists named in `o`; numbers
// go on from `earlier` when it is given. Throws InputError.
Herd read_herd(const ImportOptions& o, const Earlier* earlier, ImportLog& log);

}  // namespace timp
