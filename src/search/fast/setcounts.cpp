// Counting with the carrier sets: for one animal's working numbers, the count of
// every candidate below p, by blocks of kBitBlock words so that a block whose best
// count cannot reach its floor stops early.
#include <algorithm>
#include <bit>
#include <climits>

#include "search/fast/carriersets.h"
#include "search/fast/kernels.h"
#include "search/fast/setlookup.h"

namespace tav {

using namespace setlookup;

void SetWork::create(const CarrierSets& mb) {
  if (!mb.built()) return;
  const size_t per = mb.sum ? 4 : 1;
  a1.assign(static_cast<size_t>(mb.n) * per, nullptr);
  a2.assign(mb.sum ? 0 : static_cast<size_t>(mb.n), nullptr);
  o1.assign(static_cast<size_t>(mb.n) * per, nullptr);
  o2.assign(mb.sum ? 0 : static_cast<size_t>(mb.n), nullptr);
  rest.assign(static_cast<size_t>(mb.n) + 1, 0);
  order.assign(static_cast<size_t>(mb.n) * 2, 0);
  listed.assign(mb.sum ? 0 : static_cast<size_t>(mb.n), Listed{0, 0, 0});
  spans.assign(mb.sum ? static_cast<size_t>(mb.n) * 4 : 0, Span{nullptr, nullptr});
  planes.assign(static_cast<size_t>(planes_for(most_count(mb))) * static_cast<size_t>(mb.words), 0);
  count.assign(static_cast<size_t>(mb.words) * 64, 0);
}

namespace {

int32_t blocks_of(const SetWork& bw) { return (bw.words + kBitBlock - 1) / kBitBlock; }

// Blocks from which a count orders its segments: with fewer, the order saves less
// than it costs.
constexpr int32_t kOrderBlocks = 16;

// Orders the segments with sets (weight[s] >= 0: the carriers of their sets) into
// bw.order[0..nk), fewest carriers first by powers of two (a counting sort: the
// order only decides how soon a block is found below its floor), or in segment
// order for a count of fewer than kOrderBlocks blocks; returns nk.
int32_t order_segments(SetWork& bw, const int32_t* weight, int32_t n) {
  int32_t* order = bw.order.data();
  if (blocks_of(bw) < kOrderBlocks) {
    int32_t nk = 0;
    for (int32_t s = 0; s < n; ++s) {
      order[nk] = s;
      nk += static_cast<int32_t>(weight[s] >= 0);
    }
    return nk;
  }
  int32_t start[34] = {};
  for (int32_t s = 0; s < n; ++s) {
    if (weight[s] >= 0) ++start[std::bit_width(static_cast<uint32_t>(weight[s])) + 1];
  }
  for (int i = 1; i < 34; ++i) start[i] += start[i - 1];
  const int32_t nk = start[33];
  for (int32_t s = 0; s < n; ++s) {
    if (weight[s] >= 0) order[start[std::bit_width(static_cast<uint32_t>(weight[s]))]++] = s;
  }
  return nk;
}

int32_t set_size(const CarrierSets& mb, int32_t ref) { return ref >= 0 ? mb.setn[static_cast<size_t>(ref)] : 0; }

// The start of a count of p candidates: its words set and its counts zeroed; true
// when the count is long enough to order its segments (their weights are needed).
bool begin_count(SetWork& bw, int32_t p) {
  bw.words = words_for(p);
  std::fill(bw.count.data(), bw.count.data() + static_cast<size_t>(bw.words) * 64, 0);
  return blocks_of(bw) >= kOrderBlocks;
}

// The end of a start: nk segments with sets in bw.o1 (and o2) and bw.rest;
// returns the count's blocks.
int32_t end_start(SetWork& bw, int32_t nk) {
  bw.rest[static_cast<size_t>(nk)] = 0;
  bw.nk = nk;
  return blocks_of(bw);
}

}  // namespace

int32_t start_males(const CarrierSets& mb, SetWork& bw, const int32_t* w1, const int32_t* w2, int32_t p) {
  const bool order = begin_count(bw, p);
  int32_t* count = bw.count.data();
  // First the sets of every segment, noting the segments where a number has a list:
  // a loop of lookups only, so the processor has many of them under way at once.
  // The weights (carriers of the sets, -1 with none) go to the second half of order.
  int32_t* weight = bw.order.data() + mb.n;
  int32_t nlisted = 0;
  for (int32_t s = 0; s < mb.n; ++s) {
    const int32_t r1 = ref_of(mb, s, w1[s]);
    const int32_t r2 = w2[s] == w1[s] ? kNone : ref_of(mb, s, w2[s]);
    bw.a1[static_cast<size_t>(s)] = set_of(mb, r1);
    bw.a2[static_cast<size_t>(s)] = set_of(mb, r2);
    weight[s] = r1 >= 0 || r2 >= 0 ? (order ? set_size(mb, r1) + set_size(mb, r2) : 0) : -1;
    bw.listed[static_cast<size_t>(nlisted)] = {s, r1, r2};
    nlisted += static_cast<int32_t>((r1 < 0 && r1 != kNone) || (r2 < 0 && r2 != kNone));
  }
  for (int32_t i = 0; i < nlisted; ++i) {
    const SetWork::Listed& ls = bw.listed[static_cast<size_t>(i)];
    const uint64_t* d1 = bw.a1[static_cast<size_t>(ls.s)];
    const uint64_t* d2 = bw.a2[static_cast<size_t>(ls.s)];
    // Carriers in lists: each male once per segment, unless a set already has him.
    const int32_t *l1, *e1, *l2, *e2;
    list_of(mb, ls.r1, l1, e1);
    list_of(mb, ls.r2, l2, e2);
    while (l1 != e1 || l2 != e2) {
      int32_t m;
      if (l2 == e2 || (l1 != e1 && *l1 < *l2)) {
        m = *l1++;
      } else if (l1 == e1 || *l2 < *l1) {
        m = *l2++;
      } else {
        m = *l1++;
        ++l2;
      }
      if (m >= p) break;  // the merge is increasing: the rest lies beyond the males counted
      if (!has(d1, m) && !has(d2, m)) ++count[m];
    }
  }
  // A segment with a set adds at most 1.
  const int32_t nk = order_segments(bw, weight, mb.n);
  for (int32_t i = 0; i < nk; ++i) {
    const size_t s = static_cast<size_t>(bw.order[static_cast<size_t>(i)]);
    bw.o1[static_cast<size_t>(i)] = bw.a1[s];
    bw.o2[static_cast<size_t>(i)] = bw.a2[s];
    bw.rest[static_cast<size_t>(i)] = nk - i;
  }
  return end_start(bw, nk);
}

int32_t start_females(const CarrierSets& mb, SetWork& bw, const int32_t* w1, const int32_t* w2, int32_t p) {
  const bool order = begin_count(bw, p);
  int32_t* count = bw.count.data();
  const uint64_t* zeros = mb.zeros();
  int32_t* weight = bw.order.data() + mb.n;
  int32_t nspans = 0;
  for (int32_t s = 0; s < mb.n; ++s) {
    const uint64_t** a = bw.a1.data() + static_cast<size_t>(s) * 4;
    int used = 0;
    int32_t carriers = 0;
    for (const int32_t v : {w1[s], w2[s]}) {
      if (v == 0) continue;  // a zero working number counts nothing
      const int32_t i = find(mb, s, v);
      if (i < 0) continue;
      for (const int32_t r : {mb.ref[static_cast<size_t>(i)], mb.ref2[static_cast<size_t>(i)]}) {
        if (r >= 0) {
          a[used++] = set_of(mb, r);
          if (order) carriers += set_size(mb, r);
          continue;
        }
        SetWork::Span& sp = bw.spans[static_cast<size_t>(nspans)];
        list_of(mb, r, sp.b, sp.e);
        nspans += static_cast<int32_t>(sp.b != sp.e);
      }
    }
    weight[s] = used > 0 ? carriers : -1;
    for (; used < 4; ++used) a[used] = zeros;
  }
  // Each carrier in a list adds one; the lists lie scattered, so the start of a
  // list a few places on is asked for early.
  constexpr int32_t kAheadSpans = 8;
  for (int32_t i = 0; i < nspans; ++i) {
    if (i + kAheadSpans < nspans) __builtin_prefetch(bw.spans[static_cast<size_t>(i + kAheadSpans)].b);
    const SetWork::Span& sp = bw.spans[static_cast<size_t>(i)];
    for (const int32_t* l = sp.b; l != sp.e && *l < p; ++l) ++count[*l];
  }
  // A segment adds at most one for each nonzero working number (or two where the
  // candidate carries it on both runs: the caller's floors allow for that).
  const int32_t nk = order_segments(bw, weight, mb.n);
  int32_t rest = 0;
  for (int32_t i = nk - 1; i >= 0; --i) {
    const size_t s = static_cast<size_t>(bw.order[static_cast<size_t>(i)]);
    std::copy_n(bw.a1.data() + s * 4, 4, bw.o1.data() + static_cast<size_t>(i) * 4);
    rest += (w1[s] != 0) + (w2[s] != 0);
    bw.rest[static_cast<size_t>(i)] = rest;
  }
  return end_start(bw, nk);
}

bool count_block(const CarrierSets& mb, SetWork& bw, int32_t b, int32_t floor) {
  const int32_t w0 = b * kBitBlock;
  const int32_t words = std::min(kBitBlock, bw.words - w0);  // kBitBlock, or kCountWords for the last
  int32_t* count = bw.count.data() + static_cast<size_t>(w0) * 64;
  const int32_t len = words * 64;
  int32_t need = INT32_MIN;
  if (floor > 0) {  // (no count is below a floor of 0 or less)
    // What the sets must add to reach the floor, beside the most any list gave.
    int32_t most = 0;
    for (int32_t i = 0; i < len; ++i) most = std::max(most, count[i]);
    need = floor - most;
  }
  const int32_t nb = planes_for(most_count(mb));
  const bool whole = mb.sum ? bit_sums_block(bw.o1.data(), bw.nk, w0, words, nb, bw.planes.data(), mb.words,
                                             bw.rest.data(), need)
                            : bit_counts_block(bw.o1.data(), bw.o2.data(), bw.nk, w0, words, nb, bw.planes.data(),
                                               mb.words, bw.rest.data(), need);
  if (!whole) {
    std::fill(count, count + len, -1);
    return false;
  }
  add_planes(bw.planes.data() + w0, mb.words, nb, words, count);
  return true;
}

void count_males(const CarrierSets& mb, SetWork& bw, const int32_t* w1, const int32_t* w2, int32_t p) {
  const int32_t blocks = start_males(mb, bw, w1, w2, p);
  for (int32_t b = 0; b < blocks; ++b) count_block(mb, bw, b, INT32_MIN);
}

void count_females(const CarrierSets& mb, SetWork& bw, const int32_t* w1, const int32_t* w2, int32_t p) {
  const int32_t blocks = start_females(mb, bw, w1, w2, p);
  for (int32_t b = 0; b < blocks; ++b) count_block(mb, bw, b, INT32_MIN);
}

}  // namespace tav
