// The same simulated population searched with 1, 2 and 3 threads gives the same
// reports and the same standard output (all but the processor-count and time
// lines), and a one-thread run repeats itself byte for byte.
#ifdef TAVREL_SIM

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e.h"

using namespace tavtest;

namespace {

std::string without_clock_lines(const std::string& out) {
  std::string s;
  for (const auto& l : lines_of(out)) {
    if (l.rfind(" Wall time: ", 0) == 0 || l.rfind(" CPU time (min):", 0) == 0 ||
        l.rfind(" Maximum number of processors set to", 0) == 0) {
      continue;
    }
    s += l + "\n";
  }
  return s;
}

struct Outputs {
  std::string best, extra, out;
};

Outputs run_with(const WorkDir& d, const char* threads) {
  RunResult r = d.run(threads);
  EXPECT_EQ(r.status, 0) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
  return {d.read("bestmatches"), d.read("bestmatchesEXTRA"), without_clock_lines(r.out)};
}

}  // namespace

TEST(Determinism, AnyThreadCountGivesTheOneThreadOutput) {
  WorkDir d("determinism");
  const std::string cmd = std::string("'") + TAVREL_SIM + "' --quiet --seed 7 --animals 4000" +
                          " --genotyped 0.4 --autosomal 120 --xsegments 10 --out '" +
                          d.path().string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // Let the run time offer more threads than this machine's cores, so that 3 threads
  // really run even on a two-core machine.
  ::setenv("OMP_NUM_THREADS", "4", 1);
  const Outputs one = run_with(d, "1");
  // Enough verdicts of several kinds that an ordering fault would show.
  EXPECT_GT(lines_of(one.extra).size(), 100u);
  EXPECT_GT(lines_of(one.best).size(), 100u);
  const Outputs again = run_with(d, "1");
  EXPECT_EQ(again.best, one.best);
  EXPECT_EQ(again.extra, one.extra);
  EXPECT_EQ(again.out, one.out);
  for (const char* t : {"2", "3"}) {
    const Outputs many = run_with(d, t);
    EXPECT_EQ(many.best, one.best) << t << " threads";
    EXPECT_EQ(many.extra, one.extra) << t << " threads";
    EXPECT_EQ(many.out, one.out) << t << " threads";
  }
  ::unsetenv("OMP_NUM_THREADS");
}

#endif  // TAVREL_SIM
