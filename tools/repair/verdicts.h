// tavrel's report lines as the repair reads them: the animal, the tag, the match
// code, the ancestor and the first related animal, by the fixed columns of the
// report layout.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace trep {

struct Verdict {
  std::string animal, tag, code, ancestor, first;  // identifiers and texts, blanks trimmed
};

// The lines of a report file (none when it is absent or empty); the header line
// and lines too short for the layout are passed over.
std::vector<Verdict> read_verdicts(const std::string& path);

// The verdicts by animal identifier (trimmed).
using VerdictIndex = std::unordered_map<std::string, std::vector<Verdict>>;
void index_verdicts(const std::vector<Verdict>& v, VerdictIndex& idx);

// "TAG CODE ancestor -> first" for the first verdict of the animal whose tag is one
// of `tags` (space-separated); "-" when there is none.
std::string verdict_text(const VerdictIndex& idx, const std::string& animal, const std::string& tags);

std::string trim(std::string_view s);

}  // namespace trep
