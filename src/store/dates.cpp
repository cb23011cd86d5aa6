/*
 * Parses the year of a birth date from its first four characters, skipping blanks and failing on
 * anything else.
 */
#include "store/dates.h"

namespace tav {

bool date_year(const char* date, int32_t& year) {
  year = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = date[i];
    if (c == ' ') continue;
    if (c < '0' || c > '9') return false;
    year = year * 10 + (c - '0');
  }
  return true;
}

}  // namespace tav
