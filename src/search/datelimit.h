// Birth-date limits of the candidate scans: a date with its year lowered by a few
// years, month and day kept, compared with the candidates' dates as 8-byte text.
#pragma once

#include <cstdint>

namespace tav {

// Writes to `out` the 8-character `date` with its first four characters replaced by
// its year minus `years`, right-aligned in 4 columns (four asterisks when it does
// not fit). Returns the year read from the date (blanks count as nothing).
int32_t date_limit(const char* date, int32_t years, char out[8]);

}  // namespace tav
