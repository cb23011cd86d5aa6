/*
 * Reads fixed-column report lines into ReportLine records, turning each identifier field into a
 * truth index through find_id.
 */
#include "eval/reports.h"

#include <cstdlib>
#include <fstream>

namespace teval {

namespace {

constexpr char kUnk[] = "  UNK000000000000";

// The animal of an identifier field; -1 for the unknown animal.
int32_t animal_of(const Truth& t, const std::string& field) {
  // There are three outcomes: the unknown-animal field gives -1, a listed identifier gives its
  // index, and any other identifier gives kUnknownAnimal. This lets callers tell an unknown parent
  // from an unlisted one.
  if (field == kUnk) return -1;
  const int32_t i = t.find_id(field);
  return i >= 0 ? i : kUnknownAnimal;
}

std::string trim(const std::string& s) {
  // Only spaces are stripped, so an all-blank field becomes empty.
  size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

bool read_report(const std::string& path, const Truth& t, std::vector<ReportLine>& out, std::string& err) {
  std::ifstream in(path);
  if (!in) {
    err = "cannot read " + path;
    return false;
  }
  std::string line;
  long lineno = 0;
  while (std::getline(in, line)) {
    ++lineno;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lineno == 1 || line.empty()) continue;
    auto bad = [&](const std::string& what) {
      err = path + " line " + std::to_string(lineno) + ": " + what;
      return false;
    };
    // The last number field ends at the 132nd character, so a shorter line cannot be cut into its
    // fields.
    if (line.size() < 132) return bad("shorter than a report line");
    ReportLine r;
    r.animal = t.find_id(line.substr(2, 17));
    if (r.animal < 0) return bad("animal " + line.substr(2, 17) + " is not in the truth file");
    r.tag = trim(line.substr(21, 6));
    r.code = line.substr(27, 4);
    r.anc = animal_of(t, line.substr(31, 17));
    for (int k = 0; k < 3; ++k) r.rel[static_cast<size_t>(k)] = animal_of(t, line.substr(49 + 18 * static_cast<size_t>(k), 17));
    for (int k = 0; k < 5; ++k) {
      const std::string f = line.substr(102 + 6 * static_cast<size_t>(k), 6);
      // strtof skips leading blanks, so a right-aligned number parses.
      char* end = nullptr;
      r.num[static_cast<size_t>(k)] = std::strtof(f.c_str(), &end);
      if (end == f.c_str()) r.num[static_cast<size_t>(k)] = -1.0f;  // a field of asterisks
    }
    out.push_back(std::move(r));
  }
  return true;
}

}  // namespace teval
