/*
 * Builds the identifier each animal is reported under: an original ID that fits the pedigree.file
 * field and is not an earlier import's identifier passes through, and any other gets a generated
 * TAV name. fits_identifier is the test make_identifiers applies to each new animal.
 */
#include "import/ids.h"

#include <cstdio>
#include <unordered_set>

#include "import/errors.h"

namespace timp {

// Accepts 1 to 17 bytes, each above blank and below 127 and none a comma or quote; because c is
// unsigned, bytes of 128 and up, such as those of any non-ASCII UTF-8 character, fail.
bool fits_identifier(const std::string& id) {
  if (id.empty() || id.size() > 17) return false;
  for (unsigned char c : id) {
    if (c <= ' ' || c >= 127 || c == ',' || c == '\'' || c == '"') return false;
  }
  return true;
}

std::vector<std::string> make_identifiers(const std::vector<std::string>& orig, const std::vector<std::string>& kept,
                                          ImportLog& log) {
  if (static_cast<int64_t>(orig.size()) > kMaxAnimalNumber) {
    throw InputError("the pedigree holds " + std::to_string(orig.size()) + " animals; tavrel takes at most " +
                     std::to_string(kMaxAnimalNumber));
  }
  const std::unordered_set<std::string> earlier(kept.begin(), kept.end());
  // taken holds every identifier that could already be in use, so a generated one avoids all of
  // them; e.g. animal 3 keeping its original 'TAV00000005' pushes animal 5's generated name to
  // 'TAV00000005A'.
  std::unordered_set<std::string> taken = earlier;
  for (size_t i = kept.size(); i < orig.size(); ++i) {
    if (fits_identifier(orig[i])) taken.insert(orig[i]);
  }
  std::vector<std::string> out(kept.begin(), kept.end());
  out.resize(orig.size());
  for (size_t i = kept.size(); i < orig.size(); ++i) {
    const bool fits = fits_identifier(orig[i]);
    if (fits && earlier.count(orig[i]) == 0) {
      out[i] = orig[i];
      continue;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "TAV%08lld", static_cast<long long>(i + 1));
    std::string gen = buf;
    // An original ID of that form keeps it; the generated one gets a letter more.
    for (char extra = 'A'; taken.count(gen) != 0 && extra <= 'Z'; ++extra) gen = std::string(buf) + extra;
    taken.insert(gen);
    out[i] = gen;
    // A fitting ID only reaches this point by clashing with an earlier identifier.
    const char* why = fits                  ? "is an earlier animal's identifier"
                      : orig[i].size() > 17 ? "longer than 17 characters"
                                            : "holds a blank, comma, quote or other character";
    log.add("identifier generated (see ids.tsv)", "'" + orig[i] + "' " + why + ": " + gen);
  }
  return out;
}

}  // namespace timp
