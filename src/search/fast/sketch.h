// Daughter sketches: a quick look at many daughters before their runs are read.
//
// A dam search with a maternal grandsire walks his daughters until one reaches the
// dam threshold, and almost every walk of a sire with many daughters ends without
// one: each daughter's runs are read from their own place in the haplotype table
// (a kilobyte or so before her count is shown to stay below the threshold), so a
// walk over thousands of daughters waits on memory for most of its time.
//
// The sketch of a parent holds, for his daughters in walk order, 32 side by side,
// the low four bits of each of their numbers (run 1 in the low half of a byte, run
// 2 in the high half) on every segment up to kSketchSegs: one contiguous stretch per
// parent that a walk reads in order, half a kilobyte a daughter at 570 segments.
// Equal numbers have equal low bits, so the count of equal bits is at least the
// true count; with what the later segments can add at most, it bounds the
// daughter's dam count from above, block by block of the bounded count. Only a
// daughter whose bound reaches her threshold has her runs read and counted
// exactly (at 200,000 genotyped, 2 in 1,000 of the daughters walked), so the walk
// finds the same dam as one that counts every daughter.
#pragma once

#include <cstdint>
#include <vector>

#include "store/store.h"

namespace tav {

struct ScanRows;

// The smallest dam count that can make the female of genotyped index gi the dam
// (the daughter sketches' thresholds, and the candidate lists' female floors).
using DamNeed = int32_t (*)(const Store& st, int32_t gi);

// Daughters side by side in a sketch block (one 32-byte vector of each number).
inline constexpr int32_t kSketchLanes = 32;
// Segments a sketch holds at most (the later ones are bounded as not counted).
inline constexpr int32_t kSketchSegs = 1024;
// Daughters a parent needs for a sketch, and the bytes all sketches may take.
inline constexpr int32_t kSketchMin = 128;
inline constexpr uint64_t kSketchBudget = uint64_t{128} << 20;

struct Sketches {
  int32_t segs = 0;   // segments in each sketch (0: none built)
  int32_t after = 0;  // blocks of kBoundBlock segments the sketch spans
  // Parents with a sketch, increasing, and the first block of each.
  std::vector<int32_t> parent;
  std::vector<int64_t> first;
  // Block j: bytes[(j * segs + s) * kSketchLanes + lane], the low four bits of the
  // lane's daughter's numbers of segment s, run 1 in bits 0-3 and run 2 in 4-7.
  Table<uint8_t> bytes;
  // Block j, at [(j * after + k) * kSketchLanes + lane]: the daughter's threshold
  // less twice her segments from block k + 1 on with the same number on both runs
  // (INT32_MAX for lanes beyond the parent's daughters).
  Table<int32_t> floor;

  // The first block of parent p's sketch, or -1 when p has none.
  int64_t of(int32_t p) const;
};

// Sketches for the parents whose daughter walks (rows.daughters) hold at least
// `least` daughters, those with the most first, while the sketches fit `budget`
// bytes (0: kSketchBudget, and at most an eighth of the haplotype table); `need`
// gives each daughter's threshold. Left empty when memory runs short.
void build_sketches(const Store& st, ScanRows& rows, DamNeed need, int32_t least = kSketchMin,
                    uint64_t budget = 0);

// The animal's working numbers in the form the sketches compare: per segment s of
// the first `segs`, the low four bits of w1[s], w2[s] and masks (0xff where the
// working number is nonzero, else 0). `out` holds 4 * segs bytes.
template <class T>
void sketch_numbers(const T* w1, const T* w2, int32_t segs, uint8_t* out) {
  for (int32_t s = 0; s < segs; ++s) {
    out[4 * s] = static_cast<uint8_t>(w1[s] & 15);
    out[4 * s + 1] = static_cast<uint8_t>(w2[s] & 15);
    out[4 * s + 2] = w1[s] != 0 ? 0xff : 0;
    out[4 * s + 3] = w2[s] != 0 ? 0xff : 0;
  }
}

// The daughters of sketch block j whose dam count can reach their threshold, as
// bits (lane i: bit i): those whose count of equal bits up to the end of each block
// k, plus rest[k + 1] (the nonzero working numbers from block k + 1 on), is at least
// their floor for k. `wb` is from sketch_numbers.
uint32_t sketch_alive(const Sketches& sk, int64_t j, const uint8_t* wb, const int32_t* rest);

}  // namespace tav
