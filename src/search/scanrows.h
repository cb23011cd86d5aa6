// Rows that can be candidates of the male scans whatever the animal: rows with
// haplotypes, sex 'M' and progeny (lastprog(1) != 0). Built once before the search,
// so that a scan visits these rows instead of every row of the pedigree.
#pragma once

#include <cstdint>
#include <vector>

#include "store/store.h"

namespace tav {

// Fills `rows` with the candidate rows of `st`, increasing.
void male_scan_rows(const Store& st, std::vector<int32_t>& rows);

}  // namespace tav
