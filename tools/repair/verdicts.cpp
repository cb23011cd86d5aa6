/*
 * Reads a tavrel report into Verdict records by fixed columns, then groups them by animal
 * identifier. The caller passes the records from read_verdicts to index_verdicts, and verdict_text
 * formats, for one animal, the first of its verdicts whose tag appears in a given list.
 */
#include "repair/verdicts.h"

#include <fstream>

namespace trep {

// Strips only space characters from both ends; tabs and other blanks are kept.
std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return std::string(s.substr(b, e - b));
}

std::vector<Verdict> read_verdicts(const std::string& path) {
  std::vector<Verdict> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The last field ends at column 66, so every substr below stays inside a line that passes this
    // test.
    if (line.size() < 66 || line.compare(0, 3, "sex") == 0) continue;
    const std::string_view l(line);
    Verdict v;
    v.animal = trim(l.substr(2, 17));
    v.tag = trim(l.substr(21, 6));
    v.code = trim(l.substr(27, 4));
    v.ancestor = trim(l.substr(31, 17));
    v.first = trim(l.substr(49, 17));
    out.push_back(std::move(v));
  }
  return out;
}

void index_verdicts(const std::vector<Verdict>& v, VerdictIndex& idx) {
  for (const Verdict& x : v) idx[x.animal].push_back(x);
}

std::string verdict_text(const VerdictIndex& idx, const std::string& animal, const std::string& tags) {
  const auto it = idx.find(animal);
  if (it == idx.end()) return "-";
  for (const Verdict& v : it->second) {
    // A plain substring search, so a tag matches when its text occurs anywhere in `tags`.
    if (tags.find(v.tag) == std::string::npos) continue;
    std::string s = v.tag + " " + (v.code.empty() ? "-" : v.code) + " " + v.ancestor;
    if (!v.first.empty()) s += " -> " + v.first;
    return s;
  }
  return "-";
}

}  // namespace trep
