#include "search/score.h"

namespace tav {

int32_t scoreparent(const Store& st, Work& w, int32_t gi, int32_t pgi, bool clear, int32_t n) {
  const hapnum_t* a1 = st.hapline(gi, 1);
  const hapnum_t* a2 = st.hapline(gi, 2);
  const hapnum_t* r1 = st.hapline(pgi, 1);
  const hapnum_t* r2 = st.hapline(pgi, 2);
  int32_t* side = w.hapside.data();
  int32_t* wk[2] = {w.w1(), w.w2()};
  int32_t count = 0;
  for (int32_t s = 0; s < n; ++s) {
    const bool m2 = a2[s] != 0 && (a2[s] == r1[s] || a2[s] == r2[s]);
    const bool m1 = a1[s] != 0 && (a1[s] == r1[s] || a1[s] == r2[s]);
    if (!(m1 || m2)) continue;
    side[s] = m1 ? 1 : 2;
    ++count;
    if (clear) wk[side[s] - 1][s] = 0;
  }
  return count;
}

int32_t scorework(const Store& st, Work& w, int32_t cgi, int32_t n) {
  const int32_t* w1 = w.w1();
  const int32_t* w2 = w.w2();
  const hapnum_t* r1 = st.hapline(cgi, 1);
  const hapnum_t* r2 = st.hapline(cgi, 2);
  int32_t* side = w.hapside.data();
  int32_t count = 0;
  for (int32_t s = 0; s < n; ++s) {
    const bool m2 = w2[s] == r1[s] || w2[s] == r2[s];
    const bool m1 = w1[s] == r1[s] || w1[s] == r2[s];
    if (!(m1 || m2)) continue;
    side[s] = m1 ? 1 : 2;
    ++count;
  }
  return count;
}

int32_t countwork(const Store& st, const Work& w, int32_t cgi, int32_t n) {
  const int32_t* w1 = w.w1();
  const int32_t* w2 = w.w2();
  const hapnum_t* r1 = st.hapline(cgi, 1);
  const hapnum_t* r2 = st.hapline(cgi, 2);
  int32_t count = 0;
  for (int32_t s = 0; s < n; ++s) {
    count += (w1[s] == r1[s]) | (w1[s] == r2[s]) | (w2[s] == r1[s]) | (w2[s] == r2[s]);
  }
  return count;
}

int32_t scorecand(const Store& st, Work& w, int32_t cgi, int32_t n) {
  const int32_t* w1 = w.w1();
  const int32_t* w2 = w.w2();
  const hapnum_t* c1 = st.hapline(cgi, 1);
  const hapnum_t* c2 = st.hapline(cgi, 2);
  int32_t* side = w.candside.data();
  int32_t count = 0;
  for (int32_t s = 0; s < n; ++s) {
    const bool m2 = w2[s] == c1[s] || w2[s] == c2[s];
    const bool m1 = w1[s] == c1[s] || w1[s] == c2[s];
    side[s] = m2 ? 2 : (m1 ? 1 : 0);
    count += m1 || m2;
  }
  return count;
}

int32_t scoresib(const Store& st, int32_t gi, int32_t sgi, int32_t n) {
  const hapnum_t* a1 = st.hapline(gi, 1);
  const hapnum_t* a2 = st.hapline(gi, 2);
  const hapnum_t* b1 = st.hapline(sgi, 1);
  const hapnum_t* b2 = st.hapline(sgi, 2);
  int32_t count = 0;
  for (int32_t s = 0; s < n; ++s) {
    if (a1[s] != 0) count += (a1[s] == b1[s]) + (a1[s] == b2[s]);
    if (a2[s] != 0) count += (a2[s] == b1[s]) + (a2[s] == b2[s]);
  }
  return count;
}

int32_t damcount(const Store& st, const Work& w, int32_t g, int32_t n) {
  const int32_t* w1 = w.w1();
  const int32_t* w2 = w.w2();
  const hapnum_t* b1 = st.hapline(g, 1);
  const hapnum_t* b2 = st.hapline(g, 2);
  int32_t count = 0;
  for (int32_t s = 0; s < n; ++s) {
    if (w1[s] != 0) count += (w1[s] == b1[s]) + (w1[s] == b2[s]);
    if (w2[s] != 0) count += (w2[s] == b1[s]) + (w2[s] == b2[s]);
  }
  return count;
}

}  // namespace tav
