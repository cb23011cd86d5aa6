// The import's account of what it passed over or changed: every item is counted under
// its kind and listed, one line each, in import.log; the counts end up as the summary
// on standard error.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace timp {

class ImportLog {
 public:
  // Counts one item of `kind` and keeps `detail` (file:line: what happened) for the log.
  void add(const std::string& kind, const std::string& detail);
  // Counts `n` items of `kind` whose details are not listed one by one (`detail` says
  // what they were, once).
  void add_count(const std::string& kind, int64_t n, const std::string& detail);
  // A line for the log that is not counted (settings, notes).
  void note(const std::string& line) { notes_.push_back(line); }

  int64_t count(const std::string& kind) const;
  // The whole log text: notes, then the items in the order they were added, then the counts.
  std::string text() const;
  // The summary lines for standard error, one per kind, "  <count>  <kind>".
  std::string summary() const;

 private:
  std::vector<std::string> notes_, lines_;
  std::map<std::string, int64_t> counts_;
  std::vector<std::string> order_;  // kinds in the order first seen
};

}  // namespace timp
