// Pedigree files (pedigree.file, pedigree.priors): one record per animal of six
// free-form values: sex code, animal number, sire number, dam number, birth date
// (8 characters, the first four the year) and 17-character identifier.
#pragma once

#include <cstdint>

#include "input/textfile.h"
#include "store/dates.h"
#include "store/store.h"

namespace tav {

// The most pedigree records both files may hold together: the hash table has twice
// as many slots, which must stay a 32-bit count.
inline constexpr int32_t kMaxRows = INT32_MAX / 2;

// Counting pass: the number of records, read exactly as the reading pass reads
// them; the file is rewound afterwards.
int32_t count_pedigree(TextFile& f);
// Reading pass over pedigree.file: rows 1..; duplicate numbers end the run with
// status 10, numbers above 99,999,999 end it with status 0 after a message.
void read_pedigree_file(Store& st, TextFile& f, int32_t& row);
// Reading pass over pedigree.priors: rows continue; an animal already present loses
// its new mark.
void read_pedigree_priors(Store& st, TextFile& f, int32_t& row);

}  // namespace tav
