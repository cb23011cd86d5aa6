#include "search/fast/sketch.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "base/isa.h"
#include "search/fast/kernels.h"
#include "search/fast/scanrows.h"

namespace tav {

static_assert(kSketchSegs % kBoundBlock == 0, "a sketch ends where a block of the bounded count does");

int64_t Sketches::of(int32_t p) const {
  const auto it = std::lower_bound(parent.begin(), parent.end(), p);
  return it != parent.end() && *it == p ? first[static_cast<size_t>(it - parent.begin())] : -1;
}

namespace {

// The parents that get a sketch, increasing, with their first blocks; returns the
// blocks of all sketches.
int64_t choose(const Walks& walks, int32_t nrec, int32_t least, uint64_t per_block, uint64_t budget, Sketches& sk) {
  std::vector<std::pair<int32_t, int32_t>> big;  // (daughters, parent)
  for (int32_t p = 1; p <= nrec; ++p) {
    const int32_t d = walks.at[static_cast<size_t>(p) + 1] - walks.at[static_cast<size_t>(p)];
    if (d >= std::max(least, 1)) big.emplace_back(d, p);
  }
  // Those with the most daughters first: their walks are the longest and the most taken.
  std::sort(big.begin(), big.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  uint64_t bytes = 0;
  size_t taken = 0;
  for (; taken < big.size(); ++taken) {
    const uint64_t blocks = (static_cast<uint64_t>(big[taken].first) + kSketchLanes - 1) / kSketchLanes;
    if (bytes + blocks * per_block > budget) break;
    bytes += blocks * per_block;
  }
  big.resize(taken);
  std::sort(big.begin(), big.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  int64_t next = 0;
  for (const auto& [d, p] : big) {
    sk.parent.push_back(p);
    sk.first.push_back(next);
    next += (d + kSketchLanes - 1) / kSketchLanes;
  }
  return next;
}

// Parent i's sketch from his daughters' runs.
template <class T>
void fill(const Store& st, const ScanRows& rows, DamNeed need, size_t i, Sketches& sk) {
  const ScanRow* const beg = rows.daughters.begin(sk.parent[i]);
  const ScanRow* const end = rows.daughters.end(sk.parent[i]);
  const size_t segs = static_cast<size_t>(sk.segs);
  for (const ScanRow* r = beg; r != end; ++r) {
    const size_t at = static_cast<size_t>(sk.first[i]) * kSketchLanes + static_cast<size_t>(r - beg);
    uint8_t* b = sk.bytes.data() + (at / kSketchLanes) * segs * kSketchLanes + at % kSketchLanes;
    const T* c1 = st.runs<T>(r->gi, 1);
    const T* c2 = c1 + st.hapstride;
    for (size_t s = 0; s < segs; ++s) {
      b[s * kSketchLanes] = static_cast<uint8_t>((c1[s] & 15) | (c2[s] & 15) << 4);
    }
    const int32_t* homo = rows.homo_of(r->gi);
    const int32_t want = need(st, r->gi);
    int32_t* floor = sk.floor.data() + (at / kSketchLanes) * static_cast<size_t>(sk.after) * kSketchLanes +
                     at % kSketchLanes;
    for (int32_t k = 0; k < sk.after; ++k) floor[static_cast<size_t>(k) * kSketchLanes] = want - 2 * homo[k + 1];
  }
}

}  // namespace

void build_sketches(const Store& st, ScanRows& rows, DamNeed need, int32_t least, uint64_t budget) {
  Sketches& sk = rows.sketch;
  sk = Sketches{};
  const int32_t n = std::max(st.xseg - 1, 0);
  if (need == nullptr || n <= 0 || rows.daughters.at.empty() || rows.homo.empty()) return;
  const int32_t segs = std::min(n, kSketchSegs);
  if (budget == 0) {
    // At most an eighth of the haplotype table: a population with few daughters per
    // sire gains little from them.
    const uint64_t table = st.narrow ? st.hap16.size() * sizeof(int16_t) : st.hap.size() * sizeof(hapnum_t);
    budget = std::min(kSketchBudget, table / 8);
  }
  try {
    const int32_t after = (segs + kBoundBlock - 1) / kBoundBlock;
    const int64_t blocks = choose(
        rows.daughters, st.nrec, least,
        static_cast<uint64_t>(segs) * kSketchLanes + static_cast<uint64_t>(after) * kSketchLanes * sizeof(int32_t),
        budget, sk);
    if (blocks == 0) {
      sk = Sketches{};
      return;
    }
    sk.segs = segs;
    sk.after = after;
    sk.bytes.assign(static_cast<size_t>(blocks) * static_cast<size_t>(segs) * kSketchLanes, 0);
    sk.floor.assign(static_cast<size_t>(blocks) * static_cast<size_t>(after) * kSketchLanes, INT32_MAX);
  } catch (const std::bad_alloc&) {
    sk = Sketches{};  // an aid only: without it every daughter is counted
    return;
  }
  const int64_t np = static_cast<int64_t>(sk.parent.size());
#pragma omp parallel for schedule(dynamic, 16)
  for (int64_t i = 0; i < np; ++i) {
    if (st.narrow) {
      fill<int16_t>(st, rows, need, static_cast<size_t>(i), sk);
    } else {
      fill<int32_t>(st, rows, need, static_cast<size_t>(i), sk);
    }
  }
}

namespace {

using V8 = signed char __attribute__((vector_size(32)));
using V16 = int16_t __attribute__((vector_size(64)));

// Segments whose equal bytes (at most 4 a segment) a signed byte counter holds.
constexpr int32_t kByteSpan = 31;

}  // namespace

TAV_CLONES uint32_t sketch_alive(const Sketches& sk, int64_t j, const uint8_t* wb, const int32_t* rest) {
  const uint8_t* b = sk.bytes.data() + static_cast<size_t>(j) * static_cast<size_t>(sk.segs) * kSketchLanes;
  const int32_t* floor = sk.floor.data() + static_cast<size_t>(j) * static_cast<size_t>(sk.after) * kSketchLanes;
  V16 total = {};
  uint32_t alive = 0;
  for (int32_t k = 0; k < sk.after; ++k) {
    const int32_t kend = std::min(sk.segs, (k + 1) * kBoundBlock);
    for (int32_t s0 = k * kBoundBlock; s0 < kend; s0 += kByteSpan) {
      const int32_t e = std::min(kend, s0 + kByteSpan);
      V8 acc = {};
      for (int32_t s = s0; s < e; ++s) {
        V8 v;
        std::memcpy(&v, b + static_cast<size_t>(s) * kSketchLanes, sizeof v);
        const V8 c1 = v & 15, c2 = (v >> 4) & 15;
        const uint8_t* w = wb + 4 * s;
        const V8 x1 = V8{} + static_cast<signed char>(w[0]), x2 = V8{} + static_cast<signed char>(w[1]);
        const V8 m1 = V8{} + static_cast<signed char>(w[2]), m2 = V8{} + static_cast<signed char>(w[3]);
        // A comparison gives -1 in each equal lane: subtracting adds one.
        acc -= ((c1 == x1) + (c2 == x1)) & m1;
        acc -= ((c1 == x2) + (c2 == x2)) & m2;
      }
      total += __builtin_convertvector(acc, V16);
    }
    // The daughters whose count so far and what the later segments can add reach
    // their floor; when none does, the rest of the sketch is not needed.
    const int32_t* f = floor + static_cast<size_t>(k) * kSketchLanes;
    alive = 0;
    for (int32_t i = 0; i < kSketchLanes; ++i) {
      alive |= static_cast<uint32_t>(static_cast<int32_t>(total[i]) + rest[k + 1] >= f[i]) << i;
    }
    if (alive == 0) break;
  }
  return alive;
}

}  // namespace tav
