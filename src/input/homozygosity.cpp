// Homozygous segments per genotyped index, and the line naming the most homozygous
// animal (the first index with the greatest count).
#include <algorithm>
#include <string>

#include "input/hapinput.h"
#include "text/console.h"

namespace tav {

void count_homozygosity(Store& st) {
  const int32_t segs = st.segs;  // as the last haplotype line left it (<= hapstride)
  if (!st.nhomo_ready) {
    std::fill(st.nhomo.begin(), st.nhomo.end(), 0);
    // Each index on its own: the indexes are shared among the run's threads.
#pragma omp parallel for schedule(static)
    for (int32_t g = 1; g <= st.ngeno; ++g) {
      if (st.grow[static_cast<size_t>(g)] > 0) st.nhomo[static_cast<size_t>(g)] = homozygous(st, g, segs);
    }
    st.nhomo_ready = true;
  }
  int32_t best = 0, animal = 0;
  for (int32_t g = 1; g <= st.ngeno; ++g) {
    if (st.nhomo[static_cast<size_t>(g)] > best) {
      best = st.nhomo[static_cast<size_t>(g)];
      animal = st.ganim[static_cast<size_t>(g)];
    }
  }
  // No segments: no share to speak of.
  const float pct = segs > 0 ? static_cast<float>(best) * 100.0f / static_cast<float>(segs) : 0.0f;
  std::string s;
  put_realf(s, pct, 8, 2);
  s.append("% max homoxygosity for animal ");
  put_int(s, animal, 10);
  say(s);
  say_empty();
}

}  // namespace tav
