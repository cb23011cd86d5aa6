// The two optional lists: animals whose haplotypes come from imputation only (one ID
// a line), and clone groups (one group a line: the key animal's ID, then its clones';
// separated by blanks, tabs or commas).
#pragma once

#include <string>
#include <vector>

#include "import/log.h"

namespace timp {

struct ListedId {
  std::string id;
  int32_t line = 0;
};

// The first field of every line that is not blank or a '#' comment.
std::vector<ListedId> read_id_list(const std::string& path, ImportLog& log);
// Every field of every such line, one group a line.
std::vector<std::vector<ListedId>> read_clone_groups(const std::string& path, ImportLog& log);

}  // namespace timp
