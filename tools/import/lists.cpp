/*
 * Reads the imputed-only list and the clone-group file through one parser, which drops '#'
 * comments, treats commas as blanks and keeps each field with its 1-based line number for
 * messages.
 */
#include "import/lists.h"

#include <algorithm>

#include "import/pedtable.h"

namespace timp {

namespace {

std::vector<std::vector<ListedId>> read_fields(const std::string& path, ImportLog& log) {
  std::vector<std::vector<ListedId>> out;
  const auto lines = read_lines(path, log);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Everything from the first '#' on is cut off, so a line holding only a comment gives no
    // fields and no group.
    std::string l = lines[i].substr(0, lines[i].find('#'));
    std::replace(l.begin(), l.end(), ',', ' ');
    std::vector<ListedId> g;
    for (auto& f : split_fields(l, ' ')) g.push_back({f, static_cast<int32_t>(i + 1)});
    if (!g.empty()) out.push_back(std::move(g));
  }
  return out;
}

}  // namespace

std::vector<ListedId> read_id_list(const std::string& path, ImportLog& log) {
  std::vector<ListedId> out;
  for (auto& g : read_fields(path, log)) out.push_back(g.front());
  return out;
}

std::vector<std::vector<ListedId>> read_clone_groups(const std::string& path, ImportLog& log) {
  return read_fields(path, log);
}

}  // namespace timp
