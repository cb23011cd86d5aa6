// The pedigree in the order tavrel needs: every parent before its progeny. Parents
// named without a record of their own get one (a founder); duplicate records, parents
// of the wrong sex and progeny born before a parent are checked; a loop is an error
// that names the animals in it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "import/log.h"
#include "import/pedtable.h"

namespace timp {

struct Pedigree {
  std::string path;
  std::vector<PedRecord> recs;         // row r is recs[r - 1]
  std::vector<int32_t> sire, dam;      // [r - 1]: the parent's row, 0 when unknown
  std::unordered_map<std::string, int32_t> row;  // original ID -> row
  bool has_dates = false;

  int32_t rows() const { return static_cast<int32_t>(recs.size()); }
  // Row of an original ID, 0 when it has none.
  int32_t find(const std::string& id) const {
    const auto it = row.find(id);
    return it == row.end() ? 0 : it->second;
  }
};

// Orders the table: the records keep their file order except where a parent stands
// after its progeny, which then moves up just before the first of them. Throws
// InputError for a duplicate animal with different data and for a pedigree loop.
Pedigree order_pedigree(PedTable&& t, ImportLog& log);

}  // namespace timp
