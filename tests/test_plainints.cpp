// The fast paths for lines of plain numbers (FreeTokens::next_plain_run and
// next_plain) against the full rules of FreeTokens::next: on random lines mixing
// plain numbers with everything that is not plain (signs, long numbers, commas,
// empty values, quotes, tabs, letters), reading through the fast paths wherever
// they take a value gives the same values, in the same order, as next() alone.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "input/freeform.h"

using namespace tav;

namespace {

// What next() makes of a value: "i<number>" when it reads as a 32-bit integer,
// otherwise "t<text>" (with "q" or "n" for quoted or empty values).
std::string kind(std::string_view v, bool quoted, bool null) {
  int32_t x = 0;
  if (!quoted && !null && parse_int32(v, x)) return "i" + std::to_string(x);
  return std::string(quoted ? "q" : null ? "n" : "t") + std::string(v);
}

std::vector<std::string> slow(const std::string& line) {
  FreeTokens t(line);
  std::vector<std::string> out;
  std::string_view v;
  bool q = false, n = false;
  while (t.next(v, q, n)) out.push_back(kind(v, q, n));
  return out;
}

// The fast paths first, next() where they take nothing; `need` values per run.
std::vector<std::string> fast(const std::string& line, size_t need) {
  FreeTokens t(line);
  std::vector<std::string> out;
  std::vector<int32_t> vals(need);
  for (;;) {
    const size_t got = t.next_plain_run(vals.data(), need);
    for (size_t i = 0; i < got; ++i) out.push_back("i" + std::to_string(vals[i]));
    int32_t x = 0;
    if (t.next_plain(x)) {
      out.push_back("i" + std::to_string(x));
      continue;
    }
    std::string_view v;
    bool q = false, n = false;
    if (!t.next(v, q, n)) break;
    out.push_back(kind(v, q, n));
  }
  return out;
}

}  // namespace

TEST(PlainInts, FastPathsReadWhatTheFullRulesRead) {
  std::mt19937 rng(99);
  auto pick = [&rng](uint32_t m) { return rng() % m; };
  const std::vector<std::string> odd = {"+5", "-7", "2.5", "12x", "'3'", "\"4\"", "", ",", " , ", "\t",
                                        "00000000012", "2147483647", "2147483648", "99999999", "123456789",
                                        "0", "007", "abc", "'open"};
  for (int trial = 0; trial < 4000; ++trial) {
    std::string line;
    const int values = static_cast<int>(pick(120));
    const bool plain = pick(3) == 0;  // many lines with nothing but plain numbers
    for (int i = 0; i < values; ++i) {
      if (!plain && pick(12) == 0) {
        line += odd[pick(static_cast<uint32_t>(odd.size()))];
      } else {
        const int digits = 1 + static_cast<int>(pick(pick(4) == 0 ? 9 : 3));
        for (int d = 0; d < digits; ++d) line.push_back(static_cast<char>('0' + pick(10)));
      }
      const uint32_t sep = pick(10);
      line += sep < 7 ? " " : sep == 7 ? "  " : sep == 8 && !plain ? "\t" : (plain ? " " : ", ");
    }
    if (pick(2) == 0 && !line.empty()) line.pop_back();  // no blank after the last value
    const std::vector<std::string> want = slow(line);
    for (size_t need : {size_t{1}, size_t{7}, size_t{1000}}) {
      ASSERT_EQ(fast(line, need), want) << "line '" << line << "' need " << need;
    }
  }
}

// A value that ends at the last character of a 64-character block, followed by a
// character that is neither a blank nor a digit, is read as the full rules read
// the whole value ("1832g" one text, "1832," a number and a comma).
TEST(PlainInts, AValueAtABlockEdgeEndsOnlyAtABlank) {
  for (int lead = 0; lead < 140; ++lead) {
    for (const char* after : {"g", "'", ",", "\"", "x7", "-3"}) {
      std::string line;
      for (int i = 0; i < lead; ++i) line += i % 3 == 0 ? "1 " : " ";
      line += "1832";
      line += after;
      line += " 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30";
      const std::vector<std::string> want = slow(line);
      for (size_t need : {size_t{1}, size_t{7}, size_t{1000}}) {
        ASSERT_EQ(fast(line, need), want) << "line '" << line << "' need " << need;
      }
    }
  }
}
