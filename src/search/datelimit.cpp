#include "search/datelimit.h"

#include <charconv>
#include <cstring>

#include "input/pedigree.h"
#include "store/store.h"

namespace tav {

int32_t date_limit(const char* date, int32_t years, char out[8]) {
  int32_t year = 0;
  date_year(date, year);  // the pedigree reader accepts only dates that begin with a year
  char buf[16];
  const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(year) - years);
  const size_t len = static_cast<size_t>(res.ptr - buf);
  if (len > 4) {
    std::memset(out, '*', 4);
  } else {
    std::memset(out, ' ', 4 - len);
    std::memcpy(out + (4 - len), buf, len);
  }
  std::memcpy(out + 4, date + 4, kDateLen - 4);
  return year;
}

}  // namespace tav
