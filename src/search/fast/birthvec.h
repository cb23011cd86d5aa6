// Birth-date limits of the candidate scans. A limit is a birth date whose year is
// lowered and written right-aligned in the first 4 columns, month and day kept;
// candidates are compared with it as 8 unsigned bytes (Store::birthkey order).
#pragma once

#include <cstdint>

namespace tav {

// Year of an 8-character birth date: its first four characters read as an integer
// field of width 4 (blanks count as nothing, so four blanks read 0).
int32_t birth_year(const char* date);
// vec = date with its first four characters replaced by `year` right-aligned in 4
// columns; a year of 0 lowered by 3 gives "  -3". Writes exactly 8 characters.
void year_date(const char* date, int32_t year, char* vec);

}  // namespace tav
