// hap.found edited anywhere: whatever the file holds and wherever, a run with two
// threads must read it as one thread does. Each case edits a line somewhere in a
// population's hap.found and compares the exit status, standard output and both
// reports of a one-thread and a two-thread run.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "e2e.h"
#include "popdir.h"

using namespace tavtest;

namespace {

// 600 animals on 500 segments: 40 founders, then animals with a run from their
// sire and one from their dam. hap.found is about 1.2 MB.
Pop population() {
  Pop p;
  p.segs = 500;
  p.xseg = 481;
  uint32_t seed = 12345;
  auto rnd = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
  };
  auto random_run = [&] {
    std::vector<int> h(500);
    for (int& v : h) v = 1 + rnd(6);
    return h;
  };
  for (int a = 1; a <= 600; ++a) {
    const bool founder = a <= 40;
    const char sex = a % 2 == 0 ? 'F' : 'M';
    const int sire = founder ? 0 : 1 + 2 * rnd(20);  // odd: male
    const int dam = founder ? 0 : 2 + 2 * rnd(20);   // even: female
    // Some recorded sires are wrong or missing, for the searches to find.
    const int recorded = a % 7 == 0 ? 1 + (sire + 1) % 40 : a % 11 == 0 ? 0 : sire;
    PopAnimal& x = p.add(sex, a, recorded, dam, std::to_string(1990 + a / 60) + "0101", "A" + std::to_string(a));
    if (founder) {
      x.h1 = random_run();
      x.h2 = random_run();
    } else {
      const PopAnimal& s = p.animals[static_cast<size_t>(sire - 1)];
      const PopAnimal& d = p.animals[static_cast<size_t>(dam - 1)];
      x.h1 = rnd(2) ? s.h1 : s.h2;
      x.h2 = rnd(2) ? d.h1 : d.h2;
      x.h1[static_cast<size_t>(rnd(500))] = 1 + rnd(6);  // a recombination here and there
    }
  }
  return p;
}

// The start of line k (0-based) of s.
size_t line_start(const std::string& s, size_t k) {
  size_t at = 0;
  for (size_t i = 0; i < k; ++i) at = s.find('\n', at) + 1;
  return at;
}

// The first line that starts `share` of the way through s or later.
size_t line_at(const std::string& s, double share) {
  const size_t want = static_cast<size_t>(static_cast<double>(s.size()) * share);
  size_t k = 0, at = 0;
  while (at < want) {
    at = s.find('\n', at) + 1;
    ++k;
  }
  return k;
}

// The offset of the n-th blank (n from 1) of line k.
size_t blank_of(const std::string& s, size_t k, int n) {
  size_t at = line_start(s, k);
  for (int i = 0; i < n; ++i) at = s.find(' ', at) + 1;
  return at - 1;
}

// s with the n-th blank of the line `share` of the way through it made a line end:
// that line's record goes on over two lines.
std::string split_line(const std::string& s, double share, int n) {
  std::string t = s;
  t[blank_of(t, line_at(t, share), n)] = '\n';
  return t;
}

// Replaces the n-th blank-separated value of line k with `to`.
std::string set_value(std::string s, size_t k, int n, const std::string& to) {
  size_t at = line_start(s, k);
  for (int i = 0; i < n; ++i) at = s.find(' ', at) + 1;
  const size_t end = s.find_first_of(" \n", at);
  return s.replace(at, end - at, to);
}

// Line k (of 500 segments) with its last `drop` values gone and its count lowered.
std::string fewer_segments(std::string s, size_t k, int drop) {
  const size_t at = line_start(s, k);
  const size_t end = s.find('\n', at);
  std::string line = s.substr(at, end - at);
  for (int i = 0; i < drop; ++i) line.erase(line.rfind(' '));
  s.replace(at, end - at, line);
  return set_value(s, k, 3, std::to_string(500 - drop));
}

struct Case {
  const char* name;
  std::function<std::string(const std::string&)> edit;
  int status;
};

}  // namespace

TEST(HapFound, EveryEditAnywhereReadsAsWithOneThread) {
  const Pop pop = population();
  const std::vector<Case> cases = {
      {"plain", [](const std::string& s) { return s; }, 0},
      // One more start line: each piece starts one line later, so that a pair stays
      // with one reader.
      {"odd start lines",
       [](const std::string& s) { return std::string(s).insert(line_start(s, 2), "0 0 0 0\n"); }, 0},
      {"record over two lines, first half", [](const std::string& s) { return split_line(s, 0.2, 4); }, 0},
      {"record over two lines, second half", [](const std::string& s) { return split_line(s, 0.8, 20); }, 0},
      {"record over two lines, last piece", [](const std::string& s) { return split_line(s, 0.95, 7); }, 0},
      {"blank line, second half",
       [](const std::string& s) { return std::string(s).insert(line_start(s, line_at(s, 0.7)), "\n"); }, 0},
      {"blank line, last",
       [](const std::string& s) { return s + "\n"; }, 0},
      // The homozygous counts made while reading stand only for lines of one
      // segment count: a shorter line anywhere makes them all counted afresh.
      {"a line with one segment less, second half",
       [](const std::string& s) { return fewer_segments(s, line_at(s, 0.7), 1); }, 0},
      {"a line with one segment less, last",
       [](const std::string& s) { return fewer_segments(s, line_at(s, 1.0) - 1, 1); }, 0},
      {"number beyond 16 bits, first half",
       [](const std::string& s) { return set_value(s, line_at(s, 0.3), 9, "40000"); }, 0},
      {"number beyond 16 bits, second half",
       [](const std::string& s) { return set_value(s, line_at(s, 0.7), 9, "40000"); }, 0},
      {"same animal twice, over the halves",
       [](const std::string& s) { return set_value(s, line_at(s, 0.7), 0, "41"); }, 0},
      {"animal without pedigree, second half",
       [](const std::string& s) { return set_value(s, line_at(s, 0.7), 0, "999999"); }, 11},
      // The first failure in the file ends the run, though the helper meets its
      // own first.
      {"animal without pedigree, first half; pnt 3, second half",
       [](const std::string& s) {
         return set_value(set_value(s, line_at(s, 0.2), 0, "999999"), line_at(s, 0.6), 1, "3");
       },
       11},
      // Found by the line count before any reading.
      {"NUL byte, second half",
       [](const std::string& s) {
         std::string t = s;
         t[line_start(t, line_at(t, 0.8)) + 3] = '\0';
         return t;
       },
       3},
      {"pnt 3, second half",
       [](const std::string& s) { return set_value(s, line_at(s, 0.6), 1, "3"); }, 3},
  };
  for (const Case& c : cases) {
    WorkDir d(std::string("hapfound-") + std::to_string(&c - cases.data()));
    pop.write(d);
    const std::string found = d.read("hap.found");
    ASSERT_GT(found.size(), size_t{1100} << 10);
    d.write("hap.found", c.edit(found));
    std::string out[2], best[2], extra[2];
    for (int t = 0; t < 2; ++t) {
      ::setenv("OMP_NUM_THREADS", "2", 1);  // two threads even on a machine of one core
      const RunResult r = d.run(t == 0 ? "1" : "2");
      ::unsetenv("OMP_NUM_THREADS");
      EXPECT_EQ(r.status, c.status) << c.name << ", " << t + 1 << " thread(s)\n"
                                    << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
      out[t] = r.out;
      best[t] = d.read("bestmatches");
      extra[t] = d.read("bestmatchesEXTRA");
    }
    EXPECT_EQ(steady_lines(out[1]), steady_lines(out[0])) << c.name;
    EXPECT_EQ(best[1], best[0]) << c.name;
    EXPECT_EQ(extra[1], extra[0]) << c.name;
    if (c.status == 0) {
      EXPECT_GT(extra[0].size(), 10000u) << c.name;  // the searches found relatives
    }
  }
}

// The homozygous counts are made while hap.found is read, over each line's own
// segments; a last line of 250 segments makes every count run over 250 segments
// instead. The most homozygous animal's line, worked out here from the population,
// must say so with one thread and with two.
TEST(HapFound, HomozygousCountsFollowTheLastLinesSegments) {
  const Pop pop = population();
  int best = 0, animal = 0;
  for (const PopAnimal& a : pop.animals) {
    int same = 0;
    for (size_t s = 0; s < 250; ++s) same += a.h1[s] == a.h2[s];
    if (same > best) {
      best = same;
      animal = a.num;
    }
  }
  const float pct = static_cast<float>(best) * 100.0f / 250.0f;
  char num[64];
  const auto res = std::to_chars(num, num + sizeof num, pct, std::chars_format::fixed, 2);
  char want[128];
  std::snprintf(want, sizeof want, "%8s%% max homoxygosity for animal %10d\n",
                std::string(num, res.ptr).c_str(), animal);
  WorkDir d("hapfound-homozygous");
  pop.write(d);
  const std::string found = d.read("hap.found");
  d.write("hap.found", fewer_segments(found, line_at(found, 1.0) - 1, 250));
  for (const char* threads : {"1", "2"}) {
    ::setenv("OMP_NUM_THREADS", "2", 1);
    const RunResult r = d.run(threads);
    ::unsetenv("OMP_NUM_THREADS");
    EXPECT_EQ(r.status, 0) << threads;
    EXPECT_NE(r.out.find(want), std::string::npos) << threads << " thread(s): want " << want << r.out;
  }
}
