/*
 * Counts are kept per kind in a map for lookup and in a vector for first-seen order, so the
 * summary lists the kinds as they arose rather than sorted.
 */
#include "import/log.h"

namespace timp {

void ImportLog::add(const std::string& kind, const std::string& detail) {
  add_count(kind, 1, detail);
}

void ImportLog::add_count(const std::string& kind, int64_t n, const std::string& detail) {
  // A count of zero or below is dropped entirely: the kind is not registered and its detail is not
  // kept.
  if (n <= 0) return;
  auto [it, fresh] = counts_.emplace(kind, 0);
  if (fresh) order_.push_back(kind);
  it->second += n;
  if (!detail.empty()) lines_.push_back(kind + ": " + detail);
}

int64_t ImportLog::count(const std::string& kind) const {
  const auto it = counts_.find(kind);
  return it == counts_.end() ? 0 : it->second;
}

std::string ImportLog::text() const {
  std::string t;
  for (const auto& n : notes_) t += n + "\n";
  if (!notes_.empty()) t += "\n";
  for (const auto& l : lines_) t += l + "\n";
  if (!lines_.empty()) t += "\n";
  t += "summary\n";
  // With no counted kind, summary() would be empty, so a fixed line stands in its place.
  t += order_.empty() ? "  nothing passed over or changed\n" : summary();
  return t;
}

std::string ImportLog::summary() const {
  std::string t;
  for (const auto& k : order_) t += "  " + std::to_string(counts_.at(k)) + "  " + k + "\n";
  return t;
}

}  // namespace timp
