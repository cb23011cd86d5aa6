/*
 * Builds expected report lines from identifiers padded to 17 columns and numbers in six-column
 * fields with one decimal.
 */
#include "e2e.h"

#include <cstdio>

namespace tavtest {

std::string report_line(char sex, const std::string& id, const std::string& damcode,
                        const std::string& tag, const std::string& code, const std::string& anc,
                        const std::string& r1, const std::string& r2, const std::string& r3,
                        double e, double a, double p1, double p2, double p3) {
  std::string s;
  s.push_back(sex);
  // The dam code, tag and match code are appended as given, with no padding or separating blank.
  s.append(" ").append(id17(id)).append(damcode).append(tag).append(code).append(id17(anc));
  for (const std::string* r : {&r1, &r2, &r3}) s.append(" ").append(id17(*r));
  char buf[64];
  for (double v : {e, a, p1, p2, p3}) {
    std::snprintf(buf, sizeof buf, "%6.1f", v);
    s += buf;
  }
  return s;
}

}  // namespace tavtest
