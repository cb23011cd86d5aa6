// Carriers of the candidates of one sex: for each autosomal segment and each
// haplotype number, the positions of the candidates that carry it. Candidates are in
// birth order, undated first, so those born before an animal are a first part of
// every list. The scan of an animal counts, over the few segments whose numbers the
// fewest candidates carry, how often each candidate appears in the lists of the
// animal's two numbers.
#pragma once

#include <cstdint>
#include <vector>

#include "base/bigalloc.h"
#include "repair/population.h"

namespace trep {

struct SexSets {
  std::vector<int32_t> g;    // genotyped index of each position
  std::vector<int32_t> day;  // its birth day (-1 undated), increasing
  // The same by position in one record, with its row and clone group
  // (Population::group): what a scan reads of a candidate it meets, in one line.
  struct Member {
    int32_t g, row, day, group;
  };
  std::vector<Member> member;
  int32_t n = 0;
  bool female = false;
  // Segment s holds numbers lo[s] .. lo[s] + span[s] - 1 in cells cell[s] ...
  std::vector<int32_t> lo, span;
  std::vector<int64_t> cell;
  std::vector<int32_t> cnt;   // per cell: carriers
  std::vector<int64_t> lat;   // per cell: list start in lpos (size cells + 1)
  std::vector<int32_t, tav::BigAlloc<int32_t>> lpos;  // positions, increasing within a cell

  int64_t find(int32_t s, int32_t v) const {
    const int32_t k = v - lo[static_cast<size_t>(s)];
    if (v == 0 || k < 0 || k >= span[static_cast<size_t>(s)]) return -1;
    return cell[static_cast<size_t>(s)] + k;
  }
  int32_t count(int32_t s, int32_t v) const {
    const int64_t c = find(s, v);
    return c < 0 ? 0 : cnt[static_cast<size_t>(c)];
  }
  int32_t size() const { return static_cast<int32_t>(g.size()); }
};

// The sets of the genotyped animals of pedigree.file of one sex (female or not).
void build_sets(const Population& p, bool female, SexSets& s);

// The carriers of each cell of a SexSets at positions below `upto`: a walk through
// the candidates in birth order that answers, for a run of queries with bounds that
// do not decrease, any number of cells each at the cost of one read.
struct CarriersBefore {
  std::vector<int32_t> n;  // by cell
  int32_t upto = 0;
};

// Moves `b` to the bound `upto` (from a smaller bound, by adding the candidates
// between; from a larger one, by starting again).
void count_before(const Population& p, const SexSets& s, int32_t upto, CarriersBefore& b);

}  // namespace trep
