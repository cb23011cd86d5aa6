// Candidate rows of the scans. Every scan tests a few things that do not depend on
// the animal (haplotypes, sex, progeny, the sire's haplotypes); the rows that pass
// them are listed once before the search, in row order, with the values the scans'
// other tests read, so that a scan runs over one short contiguous list instead of
// every row of five tables.
#pragma once

#include <cstdint>
#include <vector>

#include "store/store.h"

namespace tav {

// One candidate row and what the scans read of it.
struct ScanRow {
  uint64_t born;  // Store::birthkey
  int32_t row, g, sire, dam;
};

// The genotyped members of a progeny walk for each parent row p, in walk order:
// rows[at[p] .. at[p + 1]). A walk is taken once here instead of once per animal.
struct Walks {
  std::vector<int32_t> at;  // rows 0..nrec+1; empty when the walks were not built
  std::vector<ScanRow> rows;

  const ScanRow* begin(int32_t p) const { return rows.data() + at[static_cast<size_t>(p)]; }
  const ScanRow* end(int32_t p) const { return rows.data() + at[static_cast<size_t>(p) + 1]; }
};

struct ScanRows {
  // Genotyped, sex 'M', with progeny (lastprog(1) != 0): the sire, grandsire and
  // great-grandsire scans.
  std::vector<ScanRow> males;
  // Genotyped, sex 'F', whose sire has no haplotypes: the female dam search.
  std::vector<ScanRow> females;
  // The daughters of every parent, as the dam search walks them from an MGS.
  Walks daughters;
  // The progeny of each sex class (0 male, 1 female) of every sire of a genotyped
  // animal that are his own and genotyped, as the sire-side sib walk meets them.
  Walks sibs[2];
  // Per genotyped index: autosomal segments with the same number on both runs.
  std::vector<int32_t> homo;
};

// The list entry of row k.
ScanRow scan_row(const Store& st, int32_t k);

// Fills both lists, rows increasing.
void build_scan_rows(const Store& st, ScanRows& rows);

// Calls visit(entry, fixed) for the rows 1..maxk that a scan must look at, in
// increasing order. From a list: its rows, with row `exc` (0 = none; a row with
// haplotypes that is scored whatever the filter says) put in at its place when the
// list lacks it (then with fixed = false). Without a list (nullptr, the reference
// scans): every row with haplotypes, with fixed = fixedtest(row), the scan's own
// statement of the tests the list stands for.
template <class Fixed, class Visit>
void visit_rows(const Store& st, const std::vector<ScanRow>* list, Fixed&& fixedtest, int32_t maxk, int32_t exc,
                Visit&& visit) {
  if (list == nullptr) {
    for (int32_t k = 1; k <= maxk; ++k) {
      if (st.genoidx(k) > 0) visit(scan_row(st, k), fixedtest(k));
    }
    return;
  }
  if (exc > maxk) exc = 0;
  for (const ScanRow& r : *list) {
    if (r.row > maxk) break;
    if (exc > 0 && exc <= r.row) {
      if (exc < r.row) visit(scan_row(st, exc), false);
      exc = 0;
    }
    visit(r, true);
  }
  if (exc > 0) visit(scan_row(st, exc), false);
}

}  // namespace tav
