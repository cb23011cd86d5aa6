// Counting lines: the vector count against a plain loop, and the count of a file
// against the reader's own count.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "e2e.h"
#include "input/linecount.h"
#include "input/textfile.h"

using namespace tav;

TEST(LineCount, VectorCountMatchesPlainLoop) {
  std::mt19937 rng(11);
  // Lengths around the 32-byte lanes and the 255-step span of the byte counters.
  const size_t lengths[] = {0, 1, 31, 32, 33, 255 * 32 - 1, 255 * 32, 255 * 32 + 1, 3 * 255 * 32 + 17, 100000};
  const char alphabet[] = {'\n', '\n', '\n', 'a', ' ', '9'};
  for (size_t len : lengths) {
    // Clean text; one NUL byte somewhere; one carriage return as the very last byte;
    // newlines only (a byte counter kept too long would overflow).
    for (int odd : {0, 1, 2, 3}) {
      std::string s(len, '\n');
      if (odd != 3) {
        for (char& c : s) c = alphabet[rng() % 6];
      }
      if (odd == 1 && len > 0) s[rng() % len] = '\0';
      if (odd == 2 && len > 0) s[len - 1] = '\r';
      size_t want = 0;
      bool wantdirty = false;
      for (char c : s) {
        want += c == '\n';
        wantdirty = wantdirty || c == '\0' || c == '\r';
      }
      bool dirty = false;
      EXPECT_EQ(count_newlines(s.data(), s.size(), dirty), want) << len;
      EXPECT_EQ(dirty, wantdirty) << len;
    }
  }
}

TEST(LineCount, FileCountMatchesTheReader) {
  tavtest::WorkDir d("linecount");
  const std::string big(300000, 'x');  // longer than one read of the count
  std::string many;
  for (int i = 0; i < 40; ++i) many += big.substr(0, 250000 + 1000 * static_cast<size_t>(i)) + "\n";
  struct Case {
    const char* name;
    std::string text;
    int64_t lines;  // -1: the count refuses the file
  } cases[] = {
      {"empty", "", 0},
      {"one", "a", 1},
      {"onenl", "a\n", 1},
      {"blank", "\n\n", 2},
      {"nofinal", "a\nb", 2},
      {"big", big + "\n" + big + "\n" + big, 3},
      {"bigger", big + "\n" + big + "\n" + big + "\n" + big + "\n\n", 5},
      // Many reads of the count.
      {"many", many, 40},
      {"cr", "a\r\nb\n", -1},
      {"nul", big + std::string(1, '\0') + "\n", -1},
  };
  for (const Case& c : cases) {
    d.write(c.name, c.text);
    TextFile f;
    f.open_or_create((d.path() / c.name).string());
    int64_t own = -2;
    const bool clean = f.count_lines(own);
    EXPECT_EQ(clean, c.lines >= 0) << c.name;
    if (clean) {
      EXPECT_EQ(own, c.lines) << c.name;
    }
  }
}
