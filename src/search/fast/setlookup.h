// Lookups into the carrier sets for the counts: the set or list of a number on a
// segment, and the sizes the counts' work arrays are made for. Only the carrier-set
// files include this.
#pragma once

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>

#include "search/fast/carriersets.h"
#include "search/fast/kernels.h"

namespace tav::setlookup {

// The ref of a number a run does not carry.
inline constexpr int32_t kNone = INT32_MIN;

// The lookup cell of number v on segment s, or -1 outside the segment's range.
[[gnu::always_inline]] inline int64_t cell(const CarrierSets& mb, int32_t s, int32_t v) {
  const CarrierSets::SegLut& l = mb.seglut[static_cast<size_t>(s)];
  const uint32_t d = static_cast<uint32_t>(static_cast<int64_t>(v) - l.lo);
  return d < static_cast<uint32_t>(l.span) ? static_cast<int64_t>(l.at) + d : -1;
}

// Index in val/ref of number v on segment s, or -1 (the dam counts' sets, whose
// lookup cells hold indexes).
inline int32_t find(const CarrierSets& mb, int32_t s, int32_t v) {
  if (!mb.lut.empty()) {
    const int64_t c = cell(mb, s, v);
    return c < 0 ? -1 : mb.lut[static_cast<size_t>(c)];
  }
  const int32_t* first = mb.val.data() + mb.at[static_cast<size_t>(s)];
  const int32_t* last = mb.val.data() + mb.at[static_cast<size_t>(s) + 1];
  const int32_t* it = std::lower_bound(first, last, v);
  return it != last && *it == v ? static_cast<int32_t>(it - mb.val.data()) : -1;
}

// The ref of number v on segment s (kNone when no male carries it).
[[gnu::always_inline]] inline int32_t ref_of(const CarrierSets& mb, int32_t s, int32_t v) {
  if (!mb.lut.empty()) {
    const int64_t c = cell(mb, s, v);
    return c < 0 ? kNone : mb.lut[static_cast<size_t>(c)];
  }
  const int32_t i = find(mb, s, v);
  return i < 0 ? kNone : mb.ref[static_cast<size_t>(i)];
}

inline bool has(const uint64_t* set, int32_t m) { return (set[m >> 6] >> (m & 63)) & 1u; }

inline int32_t planes_for(int32_t most) {
  return std::max(1, static_cast<int32_t>(std::bit_width(static_cast<uint32_t>(most))));
}
inline int32_t most_count(const CarrierSets& mb) { return mb.sum ? 4 * mb.n : mb.n; }

inline const uint64_t* set_of(const CarrierSets& mb, int32_t ref) {
  return ref >= 0 ? mb.bits.data() + static_cast<size_t>(ref) * static_cast<size_t>(mb.words) : mb.zeros();
}
// The list of a ref (empty for a set or kNone).
inline void list_of(const CarrierSets& mb, int32_t ref, const int32_t*& b, const int32_t*& e) {
  b = e = nullptr;
  if (ref >= 0 || ref == kNone) return;
  b = mb.lpos.data() + mb.lat[static_cast<size_t>(-ref - 1)];
  e = mb.lpos.data() + mb.lat[static_cast<size_t>(-ref)];
}

inline int32_t words_for(int32_t p) { return ((p + 63) / 64 + kCountWords - 1) / kCountWords * kCountWords; }

}  // namespace tav::setlookup
