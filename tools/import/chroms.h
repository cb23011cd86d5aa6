// Which chromosome a marker is on, as the segments see it: the X (its name is an
// option), with a pseudo-autosomal part given by position ranges that counts as
// autosomal; Y and mitochondrial markers are not used; every other chromosome is an
// autosome.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace timp {

struct ChromRules {
  std::vector<std::string> xnames = {"X", "chrX"};
  std::vector<std::pair<int64_t, int64_t>> par;  // pseudo-autosomal ranges of the X (inclusive)

  bool is_x(const std::string& c) const {
    for (const auto& n : xnames) {
      if (c == n) return true;
    }
    return false;
  }
  // A marker of the X outside its pseudo-autosomal ranges.
  bool x_specific(const std::string& c, int64_t pos) const {
    if (!is_x(c)) return false;
    for (const auto& [a, b] : par) {
      if (pos >= a && pos <= b) return false;
    }
    return true;
  }
  static bool unused(const std::string& c) {
    return c == "Y" || c == "chrY" || c == "MT" || c == "M" || c == "chrM" || c == "chrMT";
  }
};

}  // namespace timp
