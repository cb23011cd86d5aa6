// Pedigree files (pedigree.file, pedigree.priors): one record per animal of six
// free-form values: sex code, animal number, sire number, dam number, birth date
// (8 characters, the first four the year) and 17-character identifier.
#pragma once

#include <cstdint>
#include <vector>

#include "input/textfile.h"
#include "store/dates.h"
#include "store/store.h"

namespace tav {

// The most pedigree records both files may hold together: the hash table has twice
// as many slots, which must stay a 32-bit count.
inline constexpr int32_t kMaxRows = INT32_MAX / 2;

// Where a record begins: the byte offset of its first line, and the lines before it.
struct RecordStart {
  int64_t offset = 0;
  long lineno = 0;
};
// The counting pass notes where every kStartEvery-th record begins.
inline constexpr int32_t kStartEvery = 4096;

// Counting pass: the number of records, read exactly as the reading pass reads
// them; the file is rewound afterwards. With `starts`, it receives the starts of
// records kStartEvery, 2 * kStartEvery, ... (0-based).
int32_t count_pedigree(TextFile& f, std::vector<RecordStart>* starts = nullptr);
// Reading pass over pedigree.file: rows 1..; duplicate numbers end the run with
// status 10, numbers above 99,999,999 end it with status 0 after a message. Given
// the starts its counting pass noted (the run notes them only with threads to
// spare), a helper thread reads the later records (from about 40 % of them on)
// while this thread reads those before; the hash table still receives every row
// in order, and every message and failure is the one reading alone gives.
void read_pedigree_file(Store& st, TextFile& f, int32_t& row, const std::vector<RecordStart>* starts = nullptr);
// Reading pass over pedigree.priors: rows continue; an animal already present loses
// its new mark.
void read_pedigree_priors(Store& st, TextFile& f, int32_t& row);

}  // namespace tav
