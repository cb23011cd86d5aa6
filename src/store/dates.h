// Birth dates: 8 characters of text, the first four the year.
#pragma once

#include <cstdint>

namespace tav {

// Reads the year of a birth date (first four characters, blanks count as nothing);
// false when they are not digits or blanks.
bool date_year(const char* date, int32_t& year);

}  // namespace tav
