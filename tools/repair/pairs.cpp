#include "repair/pairs.h"

namespace trep {

namespace {

template <class T>
PairCount count_runs(const T* a1, const T* a2, const T* c1, const T* c2, int32_t n) {
  int32_t known = 0, shared = 0, opp = 0, both = 0, het = 0;
  for (int32_t s = 0; s < n; ++s) {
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
  PairCount p;
  p.known = known;
  p.shared = shared;
  p.opp = opp;
  p.both = both;
  p.het = het;
  return p;
}

}  // namespace

PairCount count_pair(const tav::Store& st, int32_t g, int32_t c, int32_t n) {
  if (st.narrow) {
    const int16_t* a1 = st.runs<int16_t>(g, 1);
    const int16_t* c1 = st.runs<int16_t>(c, 1);
    return count_runs(a1, a1 + st.hapstride, c1, c1 + st.hapstride, n);
  }
  const int32_t* a1 = st.runs<int32_t>(g, 1);
  const int32_t* c1 = st.runs<int32_t>(c, 1);
  return count_runs(a1, a1 + st.hapstride, c1, c1 + st.hapstride, n);
}

}  // namespace trep
