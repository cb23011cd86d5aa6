// The search's acceleration: what lets a scan of the candidates cost less than one
// comparison of every row's haplotypes, and nothing else.
//
// Contract: with any of it, every count a scan reads is the count of the plain
// row-by-row comparison (kernels.h, *_plain), and every scan visits its candidates
// in the same increasing row order, so the three best, their counts and every line
// written are those of the reference scan (the build with
// -DTAVREL_REFERENCE_SCAN=ON, Store::refscan, which visits every row and counts
// with the plain loops). The one liberty: a candidate that provably cannot enter the
// three best, or reach a threshold, may be passed over or given a count below the
// threshold instead of its exact count. The differential test holds the two builds
// to the same reports.
//
// The parts:
// - scanrows.h: the candidate lists (rows that pass the tests that do not depend on
//   the animal) and the progeny walks, listed once before the search;
// - carriersets.h: the candidates' numbers as carrier sets, for counting a whole
//   list at once;
// - kernels.h: the vectorised counts of one candidate;
// - this header: the per-thread arrays (ScanWork), the view a scan counts through
//   (HapView) and the set counts of a scan (male_counts, female_counts).
//
// Nothing here knows the pipeline: it takes the working haplotypes as two runs of
// numbers and the animal's scan bound as numbers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "search/fast/carriersets.h"
#include "search/fast/kernels.h"
#include "search/fast/scanrows.h"
#include "store/store.h"

namespace tav {

// The working haplotypes a scan compares: two runs of n numbers (segments 1..n at
// 0..n-1).
struct WorkRuns {
  const int32_t* w1;
  const int32_t* w2;
  int32_t n;
};

// One thread's arrays of the acceleration, created once and reused without clearing.
struct ScanWork {
  int32_t nseg = 0;
  // The working runs in 16 bits, two runs of padded_run(nseg) numbers (hapview).
  std::vector<int16_t> run16;
  // rest[b]: nonzero working numbers on the segments from block b of kBoundBlock on,
  // the bound of what those segments can add to a dam count.
  std::vector<int32_t> rest;
  // Counting arrays over the male and the female carrier sets.
  SetWork male, female;
  // The working numbers as the daughter sketches compare them (sketch_numbers).
  std::vector<uint8_t> sketch;

  // For `segments` segments and the sets of `rows` (none built: nothing to size).
  void create(int32_t segments, const ScanRows& rows) {
    nseg = segments;
    run16.assign(static_cast<size_t>(padded_run(segments)) * 2, 0);
    rest.assign(static_cast<size_t>(padded_run(segments)) / 32 + 2, 0);
    male.create(rows.male_sets);
    female.create(rows.female_sets);
    sketch.assign(static_cast<size_t>(rows.sketch.segs) * 4, 0);
  }
};

// What a scan compares, in the number type T of the haplotype table: the table's
// runs of each candidate and the animal's two working runs, with the count kernels
// for that type (plain ones in the reference scans).
template <class T>
struct HapView {
  const Store& st;
  const T* w1;
  const T* w2;
  int32_t len;  // numbers compared per run: n, or n padded (see hapview<int16_t>)
  bool plain;
  const int32_t* rest;  // ScanWork::rest, set for these working numbers

  // Segments 1..n shared with genotyped index gi (the count of scorework).
  int32_t shared(int32_t gi) const {
    const T* c1 = st.runs<T>(gi, 1);
    const T* c2 = c1 + st.hapstride;
    return plain ? shared_plain(w1, w2, c1, c2, len) : shared_vec(w1, w2, c1, c2, len);
  }
  // Equalities of the nonzero working numbers with gi's (the dam count).
  int32_t equal(int32_t gi) const {
    const T* c1 = st.runs<T>(gi, 1);
    const T* c2 = c1 + st.hapstride;
    return plain ? equal_plain(w1, w2, c1, c2, len) : equal_vec(w1, w2, c1, c2, len);
  }
  // The dam count when it is at least `need`, else some count below `need`. `homo`:
  // gi's segments with equal numbers on both runs, from each block of kBoundBlock
  // segments on (ScanRows::homo). A working number adds at most 1 on a segment, or
  // 2 where gi carries it twice, so the segments still to count add at most their
  // nonzero working numbers plus 2 * homo.
  int32_t equal_atleast(int32_t gi, const int32_t* homo, int32_t need) const {
    if (plain) return equal(gi);
    const T* c1 = st.runs<T>(gi, 1);
    const T* c2 = c1 + st.hapstride;
    return equal_vec_bound(w1, w2, c1, c2, len, rest, homo, need);
  }
};

// Fills sw.rest for the working numbers of segments 1..n, over blocks of len numbers.
inline void set_rest(ScanWork& sw, WorkRuns wr, int32_t len) {
  const int32_t blocks = (len + kBoundBlock - 1) / kBoundBlock;
  int32_t* rest = sw.rest.data();
  rest[blocks] = 0;
  for (int32_t b = blocks - 1; b >= 0; --b) {
    int32_t k = 0;
    for (int32_t s = b * kBoundBlock; s < std::min(wr.n, (b + 1) * kBoundBlock); ++s) {
      k += (wr.w1[s] != 0) + (wr.w2[s] != 0);
    }
    rest[b] = rest[b + 1] + k;
  }
}

// The view of the working runs as they stand now. For a 16-bit table they are
// copied into run16 first, so the view is valid until the working runs change; the
// copy is padded with kNoHap16, which counts nothing, up to a whole number of
// vectors when the table's runs are padded as far.
template <class T>
HapView<T> hapview(const Store& st, ScanWork& sw, WorkRuns wr);

template <>
inline HapView<int32_t> hapview<int32_t>(const Store& st, ScanWork& sw, WorkRuns wr) {
  set_rest(sw, wr, wr.n);
  return {st, wr.w1, wr.w2, wr.n, st.refscan, sw.rest.data()};
}

template <>
inline HapView<int16_t> hapview<int16_t>(const Store& st, ScanWork& sw, WorkRuns wr) {
  const int32_t stride = padded_run(sw.nseg);
  const int32_t n = wr.n;
  int16_t* n1 = sw.run16.data();
  int16_t* n2 = n1 + stride;
  // Working numbers are the animal's own (they fit, as the table is 16-bit) or 0.
  const auto narrow = [](int32_t v) { return static_cast<int16_t>(v); };
  std::transform(wr.w1, wr.w1 + n, n1, narrow);
  std::transform(wr.w2, wr.w2 + n, n2, narrow);
  const int32_t len = padded_run(n) <= st.hapstride ? padded_run(n) : n;
  std::fill(n1 + n, n1 + len, kNoHap16);
  std::fill(n2 + n, n2 + len, kNoHap16);
  set_rest(sw, wr, len);
  return {st, n1, n2, len, false, sw.rest.data()};
}

// Listed entries a count takes: those up to row maxk, less the entries born after
// `limit` that follow the last one born by then (they fail every scan's date test;
// in a list in birth order, the youngest cost nothing). 0 when the scan counts
// each candidate itself.
inline int32_t set_reach(const ScanRows& rows, const std::vector<ScanRow>& list, const CarrierSets& cs,
                         const SetWork& sw, WorkRuns wr, int32_t maxk, uint64_t limit) {
  if (!cs.built() || wr.n != cs.n || sw.planes.empty()) return 0;
  int32_t p = listed_upto(list, maxk);
  while (p > 0 && list[static_cast<size_t>(p) - 1].born > limit) --p;
  return p < rows.bit_min || p <= 0 ? 0 : p;
}

// The three largest counts of the candidates a ranking would take, among those
// counted so far: the third of them is at most the third best at the end of the
// scan, so a candidate below it cannot enter the three best.
struct Floor3 {
  int32_t top[3] = {0, 0, 0};  // a ranking starts from three counts of 0
  void add(int32_t c) {
    if (c <= top[2]) return;
    top[2] = c;
    if (top[2] > top[1]) std::swap(top[1], top[2]);
    if (top[1] > top[0]) std::swap(top[0], top[1]);
  }
};

// Blocks from which the male counts keep floors: with fewer, a floor stops too
// little of the count to pay for finding it.
inline constexpr int32_t kFloorBlocks = 32;

// The shared counts of the listed males up to row maxk born by `limit` (none
// without lists: `rows` null), for a ranking into the three best of the males with
// eligible(entry). The blocks are counted from the youngest back, where the
// animal's nearest relatives usually are, and a block whose counts cannot reach
// the third best of the eligible males counted before it is left uncounted (-1):
// none of its males can enter the three best. Every other count is exact.
template <class Eligible>
SetCounts male_counts(const ScanRows* rows, ScanWork& sw, WorkRuns wr, int32_t maxk, uint64_t limit,
                      Eligible&& eligible) {
  if (rows == nullptr) return {};
  const CarrierSets& cs = rows->male_sets;
  SetWork& w = sw.male;
  const int32_t p = set_reach(*rows, rows->males, cs, w, wr, maxk, limit);
  if (p == 0) return {};
  const int32_t blocks = start_males(cs, w, wr.w1, wr.w2, p);
  const int32_t* count = w.count.data();
  if (blocks < kFloorBlocks) {
    for (int32_t b = 0; b < blocks; ++b) count_block(cs, w, b, INT32_MIN);
    return {count, p};
  }
  Floor3 floor;
  for (int32_t b = blocks - 1; b >= 0; --b) {
    if (!count_block(cs, w, b, floor.top[2])) continue;
    const int32_t end = std::min(p, (b + 1) * kBlockCands);
    for (int32_t i = first_at_least(count, b * kBlockCands, end, floor.top[2] + 1); i < end;
         i = first_at_least(count, i + 1, end, floor.top[2] + 1)) {
      if (eligible(rows->males[static_cast<size_t>(i)])) floor.add(count[i]);
    }
  }
  return {count, p};
}

// The dam counts of the listed females up to row maxk born by `limit`. With
// `bounded`, a block whose counts stay below its floor (ScanRows::female_floor) is
// left uncounted (-1): none of its females can be the dam, nor a clone.
inline SetCounts female_counts(const ScanRows* rows, ScanWork& sw, WorkRuns wr, int32_t maxk, uint64_t limit,
                               bool bounded) {
  if (rows == nullptr) return {};
  const CarrierSets& cs = rows->female_sets;
  SetWork& w = sw.female;
  const int32_t p = set_reach(*rows, rows->females, cs, w, wr, maxk, limit);
  if (p == 0) return {};
  const int32_t blocks = start_females(cs, w, wr.w1, wr.w2, p);
  const bool floors = bounded && !rows->female_floor.empty();
  for (int32_t b = 0; b < blocks; ++b) {
    count_block(cs, w, b, floors ? rows->female_floor[static_cast<size_t>(b)] : INT32_MIN);
  }
  return {w.count.data(), p};
}

}  // namespace tav
