// Candidate rows of the scans. Every scan tests a few things that do not depend on
// the animal (haplotypes, sex, progeny, the sire's haplotypes); the rows that pass
// them are listed once before the search, in row order, with the values the scans'
// other tests read, so that a scan runs over one short contiguous list instead of
// every row of five tables.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "search/fast/carriersets.h"
#include "search/fast/sketch.h"
#include "store/store.h"

namespace tav {

// One candidate row and what the scans read of it.
struct ScanRow {
  uint64_t born;  // Store::birthkey
  int32_t row, gi, sire, dam;
};

// The genotyped members of a progeny walk for each parent row p, in walk order:
// rows[at[p] .. at[p + 1]). A walk is taken once here instead of once per animal.
struct Walks {
  Table<int32_t> at;  // rows 0..nrec+1; empty when the walks were not built
  Table<ScanRow> rows;

  const ScanRow* begin(int32_t p) const { return rows.data() + at[static_cast<size_t>(p)]; }
  const ScanRow* end(int32_t p) const { return rows.data() + at[static_cast<size_t>(p) + 1]; }
};

struct ScanRows {
  // Genotyped, sex 'M', with progeny (lastprog(1) != 0): the sire, grandsire and
  // great-grandsire scans.
  std::vector<ScanRow> males;
  // Genotyped, sex 'F', whose sire has no haplotypes: the female dam search.
  std::vector<ScanRow> females;
  // The daughters of every parent, as the dam search walks them from an MGS, and
  // the sketches of the walks of the parents with many.
  Walks daughters;
  Sketches sketch;
  // The progeny of each sex class (0 male, 1 female) of every sire of a genotyped
  // animal that are his own and genotyped, as the sire-side sib walk meets them.
  Walks sibs[2];
  // Per genotyped index gi (1..gcap), at homo[gi * homo_stride + b]: the autosomal
  // segments from block b of kBoundBlock segments on (b = 0..blocks) with the same
  // number on both runs; b = 0 is all of them, b = blocks none.
  Table<int32_t> homo;
  int32_t homo_stride = 1;
  const int32_t* homo_of(int32_t gi) const {
    return homo.data() + static_cast<size_t>(gi) * static_cast<size_t>(homo_stride);
  }
  // The males' numbers as carrier sets (carriersets.h); a male scan over at least
  // `bit_min` listed males counts them all at once.
  CarrierSets male_sets;
  // The same for the female list and the dam counts.
  CarrierSets female_sets;
  int32_t bit_min = 256;
  // Per block of kBlockCands females of the list: the least of need - 2 * homo over
  // its females (need: the smallest dam count that can make one her dam, homo: her
  // segments with the same number on both runs), the floor below which a dam count
  // of the block is of no use; empty when the search gave no need.
  Table<int32_t> female_floor;
};

// The list entry of row k.
ScanRow scan_row(const Store& st, int32_t k);

// Fills both lists, rows increasing, with their sets, walks and homozygous counts;
// with `need`, also the female floors.
void build_scan_rows(const Store& st, ScanRows& rows, DamNeed need = nullptr);

// Calls visit(entry, fixed, pos) for the rows 1..maxk that a scan must look at, in
// increasing order. From a list: its rows, with row `exc` (0 = none; a row with
// haplotypes that is scored whatever the filter says) put in at its place when the
// list lacks it (then with fixed = false); pos is the entry's list position, -1 for
// a row not from the list. Without a list (nullptr, the reference
// scans): every row with haplotypes, with fixed = fixedtest(row), the scan's own
// statement of the tests the list stands for.
template <class Fixed, class Visit>
void visit_rows(const Store& st, const std::vector<ScanRow>* list, Fixed&& fixedtest, int32_t maxk, int32_t exc,
                Visit&& visit) {
  if (list == nullptr) {
    for (int32_t k = 1; k <= maxk; ++k) {
      if (st.genoidx(k) > 0) visit(scan_row(st, k), fixedtest(k), -1);
    }
    return;
  }
  if (exc > maxk) exc = 0;
  const int32_t size = static_cast<int32_t>(list->size());
  for (int32_t i = 0; i < size; ++i) {
    const ScanRow& r = (*list)[static_cast<size_t>(i)];
    if (r.row > maxk) break;
    if (exc > 0 && exc <= r.row) {
      if (exc < r.row) visit(scan_row(st, exc), false, -1);
      exc = 0;
    }
    visit(r, true, i);
  }
  if (exc > 0) visit(scan_row(st, exc), false, -1);
}

// Listed entries with a row of at most maxk: a first part of the list.
inline int32_t listed_upto(const std::vector<ScanRow>& list, int32_t maxk) {
  const auto it =
      std::upper_bound(list.begin(), list.end(), maxk, [](int32_t k, const ScanRow& r) { return k < r.row; });
  return static_cast<int32_t>(it - list.begin());
}

// Position of the first entry with a row of at least k (the list's size if none).
inline int32_t first_row_at(const std::vector<ScanRow>& list, int32_t k) {
  const auto it =
      std::lower_bound(list.begin(), list.end(), k, [](const ScanRow& r, int32_t row) { return r.row < row; });
  return static_cast<int32_t>(it - list.begin());
}

// List position of row k, or -1 when the list lacks it.
inline int32_t list_pos(const std::vector<ScanRow>& list, int32_t k) {
  const int32_t at = first_row_at(list, k);
  return at < static_cast<int32_t>(list.size()) && list[static_cast<size_t>(at)].row == k ? at : -1;
}

// Counts by list position, for the positions below `upto`; none (`at` null) when
// the scan counts each candidate itself. A count of -1 is one left uncounted as it
// was shown to stay below the floor of its block.
struct SetCounts {
  const int32_t* at = nullptr;
  int32_t upto = 0;

  bool has(int32_t pos) const { return pos >= 0 && pos < upto && at[pos] >= 0; }
  bool below(int32_t pos) const { return pos >= 0 && pos < upto && at[pos] < 0; }
  int32_t operator[](int32_t pos) const { return at[pos]; }
};

// The first position in [from, to) whose count is at least f (to if none): eight
// counts are compared at a time, which the compiler does in vector lanes.
inline int32_t first_at_least(const int32_t* counts, int32_t from, int32_t to, int32_t f) {
  int32_t i = from;
  for (; i + 8 <= to; i += 8) {
    int any = 0;
    for (int32_t j = 0; j < 8; ++j) any |= counts[i + j] >= f;
    if (any != 0) break;
  }
  while (i < to && counts[i] < f) ++i;
  return i;
}

// visit_rows for a ranking into the three best whose counts of the listed rows are
// known beforehand (`counts`; the entries up to maxk beyond them are visited as
// visit_rows would). A candidate whose count is below the third best so far
// (`floor()`) can neither enter the three best nor change their order, so its
// entry is passed over without its tests; the exception row and the rows in `keep`
// (whose counts the scan records whatever they are; 0 = none) are visited as
// visit_rows would.
template <class Floor, class Visit>
void visit_counted(const Store& st, const std::vector<ScanRow>& list, const SetCounts& counts, int32_t maxk,
                   int32_t exc, int32_t keep1, int32_t keep2, Floor&& floor, Visit&& visit) {
  const int32_t p = listed_upto(list, maxk);
  const int32_t k1 = keep1 > 0 ? list_pos(list, keep1) : -1;
  const int32_t k2 = keep2 > 0 ? list_pos(list, keep2) : -1;
  // The exception goes in before the first entry of a higher row, unless listed.
  int32_t excat = -1;
  if (exc > 0 && exc <= maxk) {
    const int32_t at = first_row_at(list, exc);  // at most p, as exc <= maxk
    if (at == p || list[static_cast<size_t>(at)].row != exc) excat = at;
  }
  int32_t f = floor();
  auto run = [&](int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) {
      if (i < counts.upto && counts[i] < f && i != k1 && i != k2) {
        // Passes over the run of counts below the floor up to the next kept row.
        int32_t lim = std::min(to, counts.upto);
        if (k1 > i) lim = std::min(lim, k1);
        if (k2 > i) lim = std::min(lim, k2);
        i = first_at_least(counts.at, i + 1, lim, f) - 1;
        continue;
      }
      visit(list[static_cast<size_t>(i)], true, i);
      f = floor();
    }
  };
  if (excat >= 0) {
    run(0, excat);
    visit(scan_row(st, exc), false, -1);
    f = floor();
    run(excat, p);
  } else {
    run(0, p);
  }
}

}  // namespace tav
