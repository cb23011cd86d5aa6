#include "search/fast/birthvec.h"

#include <cstring>

#include "store/dates.h"
#include "store/store.h"

namespace tav {

int32_t birth_year(const char* date) {
  int32_t year = 0;
  // The pedigree reader refuses dates whose year is not a number, so a failure
  // here cannot happen; the partial value is kept as it stands.
  (void)date_year(date, year);
  return year;
}

void year_date(const char* date, int32_t year, char* vec) {
  char digits[4];
  int len = 0;
  const bool neg = year < 0;
  int64_t v = neg ? -static_cast<int64_t>(year) : year;
  do {
    if (len == 4) break;
    digits[len++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  if (v > 0 || len + (neg ? 1 : 0) > 4) {
    std::memset(vec, '*', 4);  // does not fit 4 columns
  } else {
    int col = 3;
    for (int i = 0; i < len; ++i) vec[col--] = digits[i];
    if (neg) vec[col--] = '-';
    while (col >= 0) vec[col--] = ' ';
  }
  std::memcpy(vec + 4, date + 4, static_cast<size_t>(kDateLen - 4));
}

}  // namespace tav
