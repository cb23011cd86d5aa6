#include "search/fast/carriersets.h"

#include <algorithm>
#include <bit>
#include <new>

#include "search/fast/kernels.h"
#include "search/fast/scanrows.h"
#include "search/fast/setlookup.h"

namespace tav {

using setlookup::kNone;

namespace {

// A number carried by at least one in kDenseShare of the candidates gets a bit set,
// while the sets stay within their budget (kSetBudget unless a test asks for less);
// the others get a list. A set costs
// ncand/8 bytes, a list 4 bytes per carrier, but a scan walks a list element by
// element and takes a set whole, so sets are used freely.
constexpr int64_t kDenseShare = 512;

// Sort key of (number, run, list position): numbers in signed order, then runs,
// then positions (below 2^31).
uint64_t key(int32_t v, int run, int32_t m) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(v) ^ 0x80000000u) << 32) |
         (static_cast<uint64_t>(run - 1) << 31) | static_cast<uint32_t>(m);
}
int32_t key_value(uint64_t k) { return static_cast<int32_t>(static_cast<uint32_t>(k >> 32) ^ 0x80000000u); }
int key_run(uint64_t k) { return 1 + static_cast<int>((k >> 31) & 1u); }
int32_t key_pos(uint64_t k) { return static_cast<int32_t>(k & 0x7fffffffu); }

// A set for `count` carriers, or room for them in a list (its ref is returned;
// `cursor` is where the list's first carrier goes).
int32_t new_carriers(CarrierSets& mb, int64_t count, int32_t& sets, int32_t& cursor) {
  const size_t words = static_cast<size_t>(mb.words);
  if (count * kDenseShare >= mb.ncand) {
    ++mb.tally[static_cast<size_t>(count)];
    if (count >= mb.dense_min) {
      if ((mb.bits.size() + words) * 8 <= mb.budget) {
        mb.bits.resize(mb.bits.size() + words, 0);
        mb.setn.push_back(static_cast<int32_t>(count));
        return sets++;
      }
      mb.spilled = true;
    }
  }
  cursor = static_cast<int32_t>(mb.lpos.size());
  mb.lpos.resize(mb.lpos.size() + static_cast<size_t>(count));
  mb.lat.push_back(static_cast<int32_t>(mb.lpos.size()));
  return -static_cast<int32_t>(mb.lat.size() - 1);
}

// Puts carrier m into the set `ref`, or into its list at `cursor` (then moved on).
void put_carrier(CarrierSets& mb, int32_t ref, int32_t& cursor, int32_t m) {
  if (ref >= 0) {
    mb.bits[static_cast<size_t>(ref) * static_cast<size_t>(mb.words) + static_cast<size_t>(m >> 6)] |=
        uint64_t{1} << (m & 63);
  } else {
    mb.lpos[static_cast<size_t>(cursor++)] = m;
  }
}

// The set or the list of the carriers keys[i..j); returns its ref.
int32_t add_carriers(CarrierSets& mb, const std::vector<uint64_t>& keys, size_t i, size_t j, int32_t& sets) {
  int32_t cursor = 0;
  const int32_t ref = new_carriers(mb, static_cast<int64_t>(j - i), sets, cursor);
  for (size_t k = i; k < j; ++k) put_carrier(mb, ref, cursor, key_pos(keys[k]));
  return ref;
}

// Work arrays of one segment's sets built by counting: for each number of the
// segment's range (and run, for dam counts), its carriers, then its ref and where
// its next list carrier goes.
struct Counting {
  Table<int32_t> count[2], ref[2], cursor[2];
  void size(size_t range) {
    for (int r = 0; r < 2; ++r) {
      if (count[r].size() < range) {
        count[r].assign(range, 0);
        ref[r].assign(range, kNone);
        cursor[r].assign(range, 0);
      }
    }
  }
};

// The sets and lists of one segment from the candidates' numbers v1[m], v2[m] in
// lo..lo + range - 1, without sorting: the carriers of each number are counted, each
// number gets its set or list in increasing order, and the candidates are then put
// in, in increasing order. The same sets, lists and refs as the sorted way.
template <class T>
void count_segment(CarrierSets& mb, const T* v1, const T* v2, int32_t lo, size_t range, Counting& cw, int32_t& sets) {
  cw.size(range);
  const int32_t runs = mb.sum ? 2 : 1;
  for (int32_t m = 0; m < mb.ncand; ++m) {
    ++cw.count[0][static_cast<size_t>(v1[m] - lo)];
    if (mb.sum) {
      ++cw.count[1][static_cast<size_t>(v2[m] - lo)];
    } else if (v2[m] != v1[m]) {
      ++cw.count[0][static_cast<size_t>(v2[m] - lo)];
    }
  }
  for (size_t d = 0; d < range; ++d) {
    if (cw.count[0][d] == 0 && (!mb.sum || cw.count[1][d] == 0)) continue;
    mb.val.push_back(lo + static_cast<int32_t>(d));
    for (int32_t r = 0; r < runs; ++r) {
      const int32_t c = cw.count[r][d];
      cw.ref[r][d] = c > 0 ? new_carriers(mb, c, sets, cw.cursor[r][d]) : kNone;
      (r == 0 ? mb.ref : mb.ref2).push_back(cw.ref[r][d]);
    }
  }
  auto put = [&](int r, size_t d, int32_t m) { put_carrier(mb, cw.ref[r][d], cw.cursor[r][d], m); };
  for (int32_t m = 0; m < mb.ncand; ++m) {
    const size_t d1 = static_cast<size_t>(v1[m] - lo), d2 = static_cast<size_t>(v2[m] - lo);
    put(0, d1, m);
    if (mb.sum) {
      put(1, d2, m);
    } else if (d2 != d1) {
      put(0, d2, m);
    }
  }
  for (int32_t r = 0; r < runs; ++r) std::fill_n(cw.count[r].begin(), range, 0);
}

// Orders keys[0..) by number and run, keeping the positions increasing within each
// (they were added in increasing order): a counting sort over the numbers' range
// when it is short, else a full sort.
void sort_keys(std::vector<uint64_t>& keys, std::vector<uint64_t>& tmp, std::vector<int32_t>& bucket) {
  if (keys.empty()) return;
  uint64_t lo = UINT64_MAX, hi = 0;
  for (const uint64_t k : keys) {
    lo = std::min(lo, k >> 31);
    hi = std::max(hi, k >> 31);
  }
  const uint64_t range = hi - lo + 1;
  if (range > 4 * keys.size() + 4096) {
    std::sort(keys.begin(), keys.end());
    return;
  }
  bucket.assign(static_cast<size_t>(range) + 1, 0);
  for (const uint64_t k : keys) ++bucket[static_cast<size_t>((k >> 31) - lo) + 1];
  for (size_t b = 1; b < bucket.size(); ++b) bucket[b] += bucket[b - 1];
  tmp.resize(keys.size());
  for (const uint64_t k : keys) tmp[static_cast<size_t>(bucket[static_cast<size_t>((k >> 31) - lo)]++)] = k;
  keys.swap(tmp);
}

// Segments gathered together, so each candidate's runs are read a cache line at a time.
constexpr int32_t kGather = 16;

// Sets and lists of every segment. Shared counts: one per number, the carriers on
// either run (each candidate once). Dam counts (mb.sum): one per number and run.
template <class T>
void build_t(const Store& st, const ScanRow* cand, CarrierSets& mb) {
  std::vector<uint64_t> keys;
  const size_t nm = static_cast<size_t>(mb.ncand);
  // The candidates' numbers of the segments gathered, run by run.
  Table<T> nums(static_cast<size_t>(kGather) * 2 * nm);
  std::vector<uint64_t> tmp;
  std::vector<int32_t> bucket;
  Counting cw;
  mb.at.assign(1, 0);
  mb.lat.assign(1, 0);
  mb.bits.reserve(mb.budget / 8 + static_cast<size_t>(mb.words));  // address space only until written
  int32_t sets = 0;
  for (int32_t s0 = 0; s0 < mb.n; s0 += kGather) {
    const int32_t ns = std::min(kGather, mb.n - s0);
    for (int32_t m = 0; m < mb.ncand; ++m) {
      const T* c1 = st.runs<T>(cand[m].gi, 1) + s0;
      const T* c2 = c1 + st.hapstride;
      for (int32_t i = 0; i < ns; ++i) {
        nums[(2 * static_cast<size_t>(i)) * nm + static_cast<size_t>(m)] = c1[i];
        nums[(2 * static_cast<size_t>(i) + 1) * nm + static_cast<size_t>(m)] = c2[i];
      }
    }
    for (int32_t si = 0; si < ns; ++si) {
      const T* v1 = nums.data() + 2 * static_cast<size_t>(si) * nm;
      const T* v2 = v1 + nm;
      const auto [lo1, hi1] = std::minmax_element(v1, v1 + nm);
      const auto [lo2, hi2] = std::minmax_element(v2, v2 + nm);
      const int64_t lo = std::min<int64_t>(*lo1, *lo2);
      const int64_t range = std::max<int64_t>(*hi1, *hi2) - lo + 1;
      if (range <= 8 * static_cast<int64_t>(nm) + 4096) {
        count_segment(mb, v1, v2, static_cast<int32_t>(lo), static_cast<size_t>(range), cw, sets);
        mb.at.push_back(static_cast<int32_t>(mb.val.size()));
        continue;
      }
      // A wide range of numbers: sorted.
      std::vector<uint64_t>& k = keys;
      k.clear();
      for (int32_t m = 0; m < mb.ncand; ++m) {
        if (mb.sum) {
          k.push_back(key(v1[m], 1, m));
          k.push_back(key(v2[m], 2, m));
        } else {
          k.push_back(key(v1[m], 1, m));
          if (v2[m] != v1[m]) k.push_back(key(v2[m], 1, m));
        }
      }
      sort_keys(k, tmp, bucket);
      for (size_t i = 0; i < k.size();) {
        const int32_t v = key_value(k[i]);
        size_t j = i;
        while (j < k.size() && key_value(k[j]) == v && key_run(k[j]) == 1) ++j;
        size_t e = j;
        while (e < k.size() && key_value(k[e]) == v) ++e;
        mb.val.push_back(v);
        mb.ref.push_back(j > i ? add_carriers(mb, k, i, j, sets) : kNone);
        if (mb.sum) mb.ref2.push_back(e > j ? add_carriers(mb, k, j, e, sets) : kNone);
        i = e;
      }
      mb.at.push_back(static_cast<int32_t>(mb.val.size()));
    }
  }
  mb.bits.resize(mb.bits.size() + static_cast<size_t>(mb.words), 0);  // the set of zeros
}

// The lookup table, when it costs at most a few cells per number held.
void build_lut(CarrierSets& mb) {
  int64_t cells = 0;
  for (int32_t s = 0; s < mb.n; ++s) {
    const int32_t a = mb.at[static_cast<size_t>(s)], b = mb.at[static_cast<size_t>(s) + 1];
    if (b > a) cells += static_cast<int64_t>(mb.val[static_cast<size_t>(b) - 1]) - mb.val[static_cast<size_t>(a)] + 1;
  }
  if (cells > 8 * static_cast<int64_t>(mb.val.size()) + 4096) return;
  mb.lut.assign(static_cast<size_t>(cells), -1);
  mb.seglut.assign(static_cast<size_t>(mb.n), CarrierSets::SegLut{0, 0, 0});
  int32_t at = 0;
  for (int32_t s = 0; s < mb.n; ++s) {
    const int32_t a = mb.at[static_cast<size_t>(s)], b = mb.at[static_cast<size_t>(s) + 1];
    CarrierSets::SegLut& l = mb.seglut[static_cast<size_t>(s)];
    l.at = at;
    if (b == a) continue;
    l.lo = mb.val[static_cast<size_t>(a)];
    l.span = mb.val[static_cast<size_t>(b) - 1] - l.lo + 1;
    for (int32_t i = a; i < b; ++i) mb.lut[static_cast<size_t>(at + mb.val[static_cast<size_t>(i)] - l.lo)] = i;
    at += l.span;
  }
  // The shared counts need only the ref: the cell holds it, one read less.
  if (!mb.sum) {
    for (int32_t& c : mb.lut) c = c < 0 ? kNone : mb.ref[static_cast<size_t>(c)];
  }
}

void build_t_of(const Store& st, const ScanRow* cand, CarrierSets& mb) {
  if (st.narrow) {
    build_t<int16_t>(st, cand, mb);
  } else {
    build_t<int32_t>(st, cand, mb);
  }
}

// The fewest carriers that give a number a set, from the first pass's tally: the
// sets of the numbers with that many carriers and more fit the budget.
int64_t dense_min(const CarrierSets& mb) {
  const int64_t per = static_cast<int64_t>(mb.words) * 8;
  int64_t bytes = per;  // the set of zeros
  for (int64_t c = static_cast<int64_t>(mb.tally.size()) - 1; c > 0; --c) {
    bytes += mb.tally[static_cast<size_t>(c)] * per;
    if (bytes > static_cast<int64_t>(mb.budget)) return c + 1;
  }
  return 0;
}

void build(const Store& st, const ScanRow* cand, int32_t ncand, bool sum, CarrierSets& mb, uint64_t budget) {
  mb = CarrierSets{};
  mb.budget = budget;
  const int32_t n = std::max(st.xseg - 1, 0);
  if (ncand <= 0 || n <= 0 || n > kBitMaxSegs) return;
  mb.sum = sum;
  mb.n = n;
  mb.ncand = ncand;
  mb.words = ((ncand + 63) / 64 + kBitBlock - 1) / kBitBlock * kBitBlock;
  try {
    // When the budget cannot hold the sets of every number carried by one in
    // kDenseShare, the sets are built again for only the numbers carried most (the
    // first build's tally tells how many carry each): the lists left are then the
    // shortest ones.
    mb.tally.assign(static_cast<size_t>(ncand) + 1, 0);
    build_t_of(st, cand, mb);
    if (mb.spilled) {
      mb.dense_min = dense_min(mb);
      mb.at.clear();
      mb.val.clear();
      mb.ref.clear();
      mb.ref2.clear();
      mb.lat.clear();
      mb.lpos.clear();
      mb.bits.clear();
      mb.setn.clear();
      build_t_of(st, cand, mb);
    }
    mb.tally = {};
    build_lut(mb);
  } catch (const std::bad_alloc&) {
    mb = CarrierSets{};  // an aid only: without it the scans count each candidate
    return;
  }
  // The sets and lists stay where they were built: a copy at their exact size would
  // cost about as much as building them.
}

}  // namespace

void build_male_sets(const Store& st, const ScanRow* males, int32_t ncand, CarrierSets& mb, uint64_t budget) {
  build(st, males, ncand, false, mb, budget);
}

void build_female_sets(const Store& st, const ScanRow* females, int32_t nfemales, CarrierSets& mb,
                       uint64_t budget) {
  build(st, females, nfemales, true, mb, budget);
}

}  // namespace tav
