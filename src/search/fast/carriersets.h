// Carrier sets: the counts of many candidates at once. For every autosomal segment
// and every haplotype number the listed candidates carry there, the carriers are
// held as a bit set over the list (the numbers many carry) or as a short list of
// list positions (the rare ones). A scan then forms, segment by segment, the set of
// candidates sharing a number with the animal and adds it into bit-sliced counters:
// one pass over a few words per segment instead of one comparison of every
// candidate's runs. The counts are exactly those of the row-by-row comparison.
//
// Two kinds are built: over the male list, for the shared counts of the sire and
// grandsire scans (a number's carriers on either run); over the female list, for the
// dam counts of the dam search (`sum`: each nonzero working number adds the
// candidate's runs that carry it, so each number has a set or list for run 1, ref,
// and one for run 2, ref2).
#pragma once

#include <cstdint>
#include <vector>

#include "store/store.h"

namespace tav {

struct ScanRow;

struct CarrierSets {
  bool sum = false;    // the dam counts' kind (female list)
  int32_t ncand = 0;   // list positions 0..ncand-1 (ScanRows::males or ::females)
  int32_t words = 0;   // 64-bit words of one bit set, a multiple of kBitBlock
  int32_t n = 0;       // segments 1..n are counted
  // Segment s (0-based): numbers val[at[s] .. at[s+1]), increasing, each with
  // ref >= 0 its bit set bits[ref * words ...], or ref < 0 its list -ref - 1:
  // positions lpos[lat[i] .. lat[i+1]), increasing.
  Table<int32_t> at, val, ref, ref2;
  Table<uint64_t> bits;  // the bit sets, then one set of zeros
  Table<int32_t> setn;   // carriers of each bit set, by ref
  // While building: the numbers of each count of carriers (`tally`); whether a
  // number that deserved a set was left in a list as the budget was spent
  // (`spilled`); then the fewest carriers that give a set, so that the sets of the
  // numbers carried most stay within the budget.
  std::vector<int64_t> tally;
  bool spilled = false;
  int64_t dense_min = 0;
  uint64_t budget = 0;  // bytes the sets may take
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

  bool built() const { return ncand > 0; }
  const uint64_t* zeros() const { return bits.data() + bits.size() - static_cast<size_t>(words); }
};

// 64-bit words handled together by the counting kernel.
inline constexpr int32_t kBitBlock = 8;
// Bytes the sets of each kind may take.
inline constexpr uint64_t kSetBudget = uint64_t{64} << 20;
// Segments the sets are built for, so the bit-sliced counters (dam counts up to 4
// per segment) have at most 16 planes.
inline constexpr int32_t kBitMaxSegs = 16383;

// Builds the sets of the male list for segments 1..n (n = xseg - 1). Left empty (not
// built) when there are no candidates, n is 0 or above kBitMaxSegs, or memory
// runs short while building (the scans then count each candidate).
void build_male_sets(const Store& st, const ScanRow* males, int32_t ncand, CarrierSets& mb,
                     uint64_t budget = kSetBudget);

// The sets of the female list for the dam counts.
void build_female_sets(const Store& st, const ScanRow* females, int32_t nfemales, CarrierSets& mb,
                       uint64_t budget = kSetBudget);


// Per-thread arrays of the counting over one kind of sets, sized once for `mb`.
struct SetWork {
  // Per segment: the two sets of the animal's numbers (a1, a2), or the four sets of
  // a dam count (a1, four per segment).
  Table<const uint64_t*> a1, a2;
  // The same for the segments where the animal has a set, in the order the blocks
  // count them (o1, o2), and what those segments can add at most from each on
  // (rest, ending in 0).
  Table<const uint64_t*> o1, o2;
  Table<int32_t> rest, order;
  int32_t nk = 0;     // segments in o1, o2
  int32_t words = 0;  // words counted: positions 0..64 * words - 1
  // Segments of the shared counts where a number of the animal has a list, with
  // the refs of its two numbers.
  struct Listed {
    int32_t s, r1, r2;
  };
  Table<Listed> listed;
  // Lists of the dam counts' numbers: carriers spans[i].b .. spans[i].e.
  struct Span {
    const int32_t *b, *e;
  };
  Table<Span> spans;
  Table<uint64_t> planes;               // bit-sliced counters
  Table<int32_t> count;                 // per list position

  void create(const CarrierSets& mb);
};

// List positions a block of a count takes: one cache line of each set.
inline constexpr int32_t kBlockCands = 64 * kBitBlock;

// A count by blocks, for list positions 0..p-1 (p <= ncand), goes in two steps:
// start_* adds the carriers in lists into count[] and orders the segments with sets,
// the rarest numbers first (so that a block whose counts cannot reach a floor is
// found so after fewer segments); count_block then counts one block of kBlockCands
// positions at a time, in any order. start_* returns the number of blocks.
//
// Shared counts (males): count[m], the segments 1..n where male m shares a number
// with the working runs w1, w2 (the count of the row-by-row comparison, zeros
// compared like any other number).
int32_t start_males(const CarrierSets& mb, SetWork& bw, const int32_t* w1, const int32_t* w2, int32_t p);
// Dam counts (females): count[f], for each nonzero working number of segments 1..n,
// the candidate's runs that carry it.
int32_t start_females(const CarrierSets& mb, SetWork& bw, const int32_t* w1, const int32_t* w2, int32_t p);

// Counts block b (positions kBlockCands * b on) into count[], exactly, and returns
// true; or, when every count of the block is shown to stay below `floor`, sets them
// to -1 and returns false. A floor of INT32_MIN counts every block.
bool count_block(const CarrierSets& mb, SetWork& bw, int32_t b, int32_t floor);

// Every count exactly: the two steps for every block.
void count_males(const CarrierSets& mb, SetWork& bw, const int32_t* w1, const int32_t* w2, int32_t p);
void count_females(const CarrierSets& mb, SetWork& bw, const int32_t* w1, const int32_t* w2, int32_t p);

}  // namespace tav
