#include "repair/pairs.h"

#include <algorithm>

namespace trep {

namespace {

// Adds segments s0..s1-1 to p.
template <class T>
void count_runs(const T* a1, const T* a2, const T* c1, const T* c2, int32_t s0, int32_t s1, PairCount& p) {
  int32_t known = 0, shared = 0, opp = 0, both = 0, het = 0;
  for (int32_t s = s0; s < s1; ++s) {
    const T x = a1[s], y = a2[s], u = c1[s], v = c2[s];
    const bool k = (x != 0) & (y != 0) & (u != 0) & (v != 0);
    const bool mx = (x != 0) & ((x == u) | (x == v));
    const bool my = (y != 0) & ((y == u) | (y == v));
    known += k;
    shared += mx | my;
    opp += k & !(mx | my);
    het += k & (x != y);
    both += mx & my & (x != y);
  }
  p.known += known;
  p.shared += shared;
  p.opp += opp;
  p.both += both;
  p.het += het;
}

// Segments counted between checks of the cap.
constexpr int32_t kBlock = 64;

template <class T>
PairCount count_capped(const tav::Store& st, int32_t g, int32_t c, int32_t n, int32_t cap) {
  const T* a1 = st.runs<T>(g, 1);
  const T* c1 = st.runs<T>(c, 1);
  PairCount p;
  for (int32_t s0 = 0; s0 < n; s0 += kBlock) {
    count_runs(a1, a1 + st.hapstride, c1, c1 + st.hapstride, s0, std::min(n, s0 + kBlock), p);
    if (p.opp > cap && s0 + kBlock < n) {
      p.partial = true;
      break;
    }
  }
  return p;
}

}  // namespace

PairCount count_pair(const tav::Store& st, int32_t g, int32_t c, int32_t n, int32_t cap) {
  return st.narrow ? count_capped<int16_t>(st, g, c, n, cap) : count_capped<int32_t>(st, g, c, n, cap);
}

}  // namespace trep
