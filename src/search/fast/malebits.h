// Shared-segment counts of many male candidates at once. For every autosomal
// segment and every haplotype number the listed males carry there, the carriers
// are held as a bit set over the list (the numbers many males carry) or as a short
// list of list positions (the rare ones). A scan then forms, segment by segment, the
// set of males sharing a number with the animal and adds it into bit-sliced
// counters: one pass over a few words per segment instead of one comparison of
// every male's runs. The counts are exactly those of the row-by-row comparison.
#pragma once

#include <cstdint>
#include <vector>

#include "store/store.h"

namespace tav {

struct ScanRow;

// The same for the female candidates of the dam search (`sum`): there the count adds,
// for each nonzero working number, the candidate's runs that carry it, so each
// number has a set or list for run 1 (ref) and one for run 2 (ref2).
struct MaleBits {
  bool sum = false;
  int32_t nmales = 0;  // list positions 0..nmales-1 (ScanRows::males or ::females)
  int32_t words = 0;   // 64-bit words of one bit set, a multiple of kBitBlock
  int32_t n = 0;       // segments 1..n are counted
  // Segment s (0-based): numbers val[at[s] .. at[s+1]), increasing, each with
  // ref >= 0 its bit set bits[ref * words ...], or ref < 0 its list -ref - 1:
  // positions lpos[lat[i] .. lat[i+1]), increasing.
  Table<int32_t> at, val, ref, ref2;
  Table<uint64_t> bits;  // the bit sets, then one set of zeros
  Table<int32_t> lat, lpos;
  // Direct lookup where the numbers of each segment span a short range: number v of
  // segment s has cell lut[at + v - lo] for lo <= v < lo + span (seglut[s]). The cell
  // holds the number's ref for the shared counts (kNone where no candidate carries
  // it), so a set or list is found with two reads; for the dam counts, which take
  // ref and ref2, its index in val (-1 none). Empty when the ranges are too wide.
  struct SegLut {
    int32_t at, lo, span;
  };
  Table<SegLut> seglut;
  Table<int32_t> lut;

  bool built() const { return nmales > 0; }
  const uint64_t* zeros() const { return bits.data() + bits.size() - static_cast<size_t>(words); }
};

// 64-bit words handled together by the counting kernel.
inline constexpr int32_t kBitBlock = 8;
// Segments the sets are built for, so the bit-sliced counters (dam counts up to 4
// per segment) have at most 16 planes.
inline constexpr int32_t kBitMaxSegs = 16383;

// Builds the sets of the male list of `rows` for segments 1..n (n = xseg - 1). Left
// empty (not built) when there are no males, n is 0 or above kBitMaxSegs, or memory
// runs short while building (the scans then count each candidate).
void build_male_bits(const Store& st, const ScanRow* males, int32_t nmales, MaleBits& mb);

// The sets of the female list for the dam counts.
void build_female_bits(const Store& st, const ScanRow* females, int32_t nfemales, MaleBits& mb);


// Per-thread arrays of the counting, sized once for `mb`.
struct BitWork {
  // Per segment: the two sets of the animal's numbers (a1, a2), or the four sets of
  // a dam count (a1, four per segment).
  Table<const uint64_t*> a1, a2;
  // Segments of the shared counts where a number of the animal has a list, with
  // the refs of its two numbers.
  struct Listed {
    int32_t s, r1, r2;
  };
  Table<Listed> listed;
  Table<uint64_t> planes;               // bit-sliced counters
  Table<int32_t> count;                 // per list position

  void create(const MaleBits& mb);
};

// count[m] for list positions m = 0..p-1 (p <= nmales): the segments 1..n where the
// male shares a number with the working runs w1, w2 (the count of the row-by-row
// comparison, zeros compared like any other number).
void count_males(const MaleBits& mb, BitWork& bw, const int32_t* w1, const int32_t* w2, int32_t p);

// count[f] for list positions f = 0..p-1 of the female sets: the dam count of each
// (for each nonzero working number of segments 1..n, the candidate's runs that
// carry it).
void count_females(const MaleBits& mb, BitWork& bw, const int32_t* w1, const int32_t* w2, int32_t p);

}  // namespace tav
