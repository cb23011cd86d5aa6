/*
 * Counts, segment by segment over the first n segments, how many of the animal's own or working
 * haplotype numbers occur in another animal's pair, and records which side matched. Each public
 * call picks the int16_t or int32_t table view by st.narrow and runs one template. load_workhap
 * copies the own numbers into workhap; scoreparent with clear then zeros the matched working
 * numbers, so later scorework, countwork and scorecand compare only the numbers that parent did
 * not match.
 */
#include "search/score.h"

#include <algorithm>

#include "search/fast/kernels.h"

namespace tav {

namespace {

// Each score reads the haplotype table in its own number type T (Store::runs).

template <class T>
int32_t parent_t(const Store& st, Work& w, int32_t gi, int32_t pargi, bool clear, int32_t n) {
  const T* a1 = st.runs<T>(gi, 1);
  const T* a2 = st.runs<T>(gi, 2);
  const T* r1 = st.runs<T>(pargi, 1);
  const T* r2 = st.runs<T>(pargi, 2);
  int32_t* __restrict side = w.hapside.data();
  int32_t* __restrict k1 = w.w1();
  int32_t* __restrict k2 = w.w2();
  int32_t count = 0;
  // Without branches, so that the compiler runs the segments in vector lanes. A
  // matched side's working number is cleared by and-ing it with 0 (keep: -1).
  for (int32_t s = 0; s < n; ++s) {
    // Example: a1=5, a2=7, r1=7, r2=9 gives m1=0, m2=1: side 2, the second working number cleared,
    // count +1. m2 is forced to 0 when m1 is 1, so a segment clears at most one side and counts
    // once.
    const int32_t m1 = (a1[s] != 0) & ((a1[s] == r1[s]) | (a1[s] == r2[s]));
    const int32_t m2 = (a2[s] != 0) & ((a2[s] == r1[s]) | (a2[s] == r2[s])) & (m1 ^ 1);
    // Left as it was when neither side matched, which is why callers zero hapside first.
    side[s] = m1 | m2 ? 2 - m1 : side[s];
    if (clear) {
      // m1 - 1 is 0 when matched and -1 (all bits) otherwise, so the and either clears the number
      // or keeps it.
      k1[s] &= m1 - 1;
      k2[s] &= m2 - 1;
    }
    count += m1 | m2;
  }
  return count;
}

template <class T>
int32_t work_t(const Store& st, Work& w, int32_t relgi, int32_t n) {
  const int32_t* w1 = w.w1();
  const int32_t* w2 = w.w2();
  const T* r1 = st.runs<T>(relgi, 1);
  const T* r2 = st.runs<T>(relgi, 2);
  int32_t* __restrict side = w.hapside.data();
  int32_t count = 0;
  for (int32_t s = 0; s < n; ++s) {
    // No zero test: a cleared working number 0 matches a relative's 0. When both sides match, side
    // records 1.
    const int32_t m2 = (w2[s] == r1[s]) | (w2[s] == r2[s]);
    const int32_t m1 = (w1[s] == r1[s]) | (w1[s] == r2[s]);
    side[s] = m1 | m2 ? 2 - m1 : side[s];
    count += m1 | m2;
  }
  return count;
}

template <class T>
int32_t cand_t(const Store& st, Work& w, int32_t candgi, int32_t n) {
  const int32_t* w1 = w.w1();
  const int32_t* w2 = w.w2();
  const T* c1 = st.runs<T>(candgi, 1);
  const T* c2 = st.runs<T>(candgi, 2);
  int32_t* __restrict side = w.candside.data();
  int32_t count = 0;
  for (int32_t s = 0; s < n; ++s) {
    const int32_t m2 = (w2[s] == c1[s]) | (w2[s] == c2[s]);
    const int32_t m1 = (w1[s] == c1[s]) | (w1[s] == c2[s]);
    // Written for every segment, 0 when neither matched, so candside needs no zeroing beforehand.
    side[s] = m2 ? 2 : m1;
    count += m1 | m2;
  }
  return count;
}

template <class T>
int32_t sib_t(const Store& st, int32_t gi, int32_t sibgi, int32_t n) {
  const T* a1 = st.runs<T>(gi, 1);
  const T* a2 = st.runs<T>(gi, 2);
  const T* b1 = st.runs<T>(sibgi, 1);
  const T* b2 = st.runs<T>(sibgi, 2);
  // st.refscan selects the plain kernel in place of the vector one.
  return st.refscan ? equal_plain(a1, a2, b1, b2, n) : equal_vec(a1, a2, b1, b2, n);
}

}  // namespace

int32_t scoreparent(const Store& st, Work& w, int32_t gi, int32_t pargi, bool clear, int32_t n) {
  return st.narrow ? parent_t<int16_t>(st, w, gi, pargi, clear, n) : parent_t<int32_t>(st, w, gi, pargi, clear, n);
}

int32_t scorework(const Store& st, Work& w, int32_t relgi, int32_t n) {
  return st.narrow ? work_t<int16_t>(st, w, relgi, n) : work_t<int32_t>(st, w, relgi, n);
}

int32_t countwork(const Store& st, const Work& w, int32_t relgi, int32_t n) {
  if (st.narrow) {
    return shared_plain(w.w1(), w.w2(), st.runs<int16_t>(relgi, 1), st.runs<int16_t>(relgi, 2), n);
  }
  return shared_plain(w.w1(), w.w2(), st.hapline(relgi, 1), st.hapline(relgi, 2), n);
}

int32_t scorecand(const Store& st, Work& w, int32_t candgi, int32_t n) {
  return st.narrow ? cand_t<int16_t>(st, w, candgi, n) : cand_t<int32_t>(st, w, candgi, n);
}

int32_t scoresib(const Store& st, int32_t gi, int32_t sibgi, int32_t n) {
  return st.narrow ? sib_t<int16_t>(st, gi, sibgi, n) : sib_t<int32_t>(st, gi, sibgi, n);
}

void load_workhap(const Store& st, Work& w, int32_t gi, int32_t n) {
  for (int pnt = 1; pnt <= 2; ++pnt) {
    int32_t* to = pnt == 1 ? w.w1() : w.w2();
    if (st.narrow) {
      // Copies n numbers into each run; entries past n in a run of nseg keep whatever they held.
      std::copy_n(st.runs<int16_t>(gi, pnt), n, to);
    } else {
      std::copy_n(st.hapline(gi, pnt), n, to);
    }
  }
}

}  // namespace tav
