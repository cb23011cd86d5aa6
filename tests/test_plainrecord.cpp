// The one-go reader of whole plain records (read_plain_record) against the full
// rules of FreeTokens::next: on random haplotype-like lines mixing plain numbers
// with long numbers, signs, commas, quotes, letters and short or long records,
// whenever the fast reader takes a line it gives exactly the values the full rules
// give for a record on that one line; and it takes every line that is plain.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "input/freeform.h"

using namespace tav;

namespace {

// The record of one line by the full rules: four head values, the last the count
// n (0..cap), then n values, all integers. Nothing when the line does not hold
// such a record whole.
std::optional<std::vector<int32_t>> full_rules(std::string_view line, int32_t cap) {
  FreeTokens t(line);
  std::vector<int32_t> vals;
  size_t want = 4;
  std::string_view v;
  bool q = false, null = false;
  while (vals.size() < want) {
    if (!t.next(v, q, null) || t.open_quote() || q || null) return std::nullopt;
    int32_t x = 0;
    if (!parse_int32(v, x)) return std::nullopt;
    vals.push_back(x);
    if (vals.size() == 4) {
      if (x < 0 || x > cap) return std::nullopt;
      want += static_cast<size_t>(x);
    }
  }
  return vals;
}

std::optional<std::vector<int32_t>> fast(std::string_view line, int32_t cap) {
  // The line alone in a block of its exact size, so that a read outside it shows
  // under the address sanitizer.
  std::unique_ptr<char[]> own(new char[line.size() + 1]);
  std::copy(line.begin(), line.end(), own.get());
  std::vector<int32_t> out(static_cast<size_t>(cap) + 1, -99);
  int32_t head[4];
  if (!read_plain_record(std::string_view(own.get(), line.size()), head, 4, out.data(), cap)) return std::nullopt;
  std::vector<int32_t> vals(head, head + 4);
  vals.insert(vals.end(), out.begin(), out.begin() + head[3]);
  // Nothing written past the record's values.
  for (size_t i = static_cast<size_t>(head[3]); i < out.size(); ++i) EXPECT_EQ(out[i], -99) << line;
  return vals;
}

}  // namespace

TEST(PlainRecord, TakesWhatTheFullRulesReadOnOneLine) {
  std::mt19937 rng(2024);
  auto pick = [&rng](uint32_t m) { return rng() % m; };
  const std::vector<std::string> odd = {"+5",  "-7",  "2.5", "12x", "'3'",    "\"4\"",    ",",      " , ",
                                        "",    "abc", "'o",  "000012", "123456", "2147483648", "99999"};
  auto number = [&](int maxdigits) {
    std::string s;
    const int digits = 1 + static_cast<int>(pick(static_cast<uint32_t>(maxdigits)));
    for (int d = 0; d < digits; ++d) s.push_back(static_cast<char>('0' + pick(10)));
    return s;
  };
  int taken = 0;
  for (int trial = 0; trial < 6000; ++trial) {
    const bool plain = pick(3) != 0;
    const int32_t cap = static_cast<int32_t>(pick(4) == 0 ? pick(8) : 40 + pick(200));
    const int32_t n = static_cast<int32_t>(pick(5) == 0 ? pick(6) : pick(static_cast<uint32_t>(cap) + 3));
    const int present = static_cast<int>(n) + (pick(4) == 0 ? static_cast<int>(pick(5)) - 2 : 0);
    auto sep = [&] { return pick(8) == 0 ? std::string(1 + pick(3), pick(2) ? ' ' : '\t') : std::string(" "); };
    std::string line = std::string(pick(4) == 0 ? pick(3) : 0, ' ');
    line += number(pick(6) == 0 ? 9 : 8) + sep() + number(1) + sep() + number(3) + sep() + std::to_string(n);
    for (int i = 0; i < present; ++i) {
      line += sep();
      if (!plain && pick(15) == 0) {
        line += odd[pick(static_cast<uint32_t>(odd.size()))];
      } else {
        line += number(pick(20) == 0 ? 5 : 3);
      }
    }
    if (pick(3) == 0) line += sep();
    if (pick(6) == 0) line += plain ? " 17 4" : " tail 'open";
    const auto want = full_rules(line, cap);
    const auto got = fast(line, cap);
    if (got) {
      ASSERT_TRUE(want.has_value()) << "took a line the full rules do not read whole: '" << line << "'";
      ASSERT_EQ(*got, *want) << "line '" << line << "'";
      ++taken;
    } else if (plain && want) {
      // Plain lines whose numbers are all at most five digits are always taken.
      bool short_numbers = true;
      for (size_t i = 4; i < want->size(); ++i) short_numbers &= (*want)[i] < 100000;
      FreeTokens t(line);
      std::string_view v;
      bool q = false, nl = false;
      for (size_t i = 0; i < want->size() && t.next(v, q, nl); ++i) short_numbers &= v.size() <= (i < 4 ? 9u : 5u);
      ASSERT_FALSE(short_numbers) << "declined a plain line: '" << line << "'";
    }
  }
  EXPECT_GT(taken, 2000);
}

// The value of a long run at the edge of each 64-character block, and runs of five
// digits there, are read whole; six digits make the line go to the full rules.
TEST(PlainRecord, RunsOverBlockEdges) {
  for (int lead = 0; lead < 70; ++lead) {
    for (const std::string& big : {std::string("32767"), std::string("99999"), std::string("1234"),
                                   std::string("100000")}) {
      std::string line = "7 1 1 3 " + std::string(static_cast<size_t>(lead), ' ') + big + " 5 " + big;
      const auto got = fast(line, 3);
      const auto want = full_rules(line, 3);
      ASSERT_TRUE(want.has_value());
      if (big.size() > 5) {
        EXPECT_FALSE(got.has_value()) << line;
      } else {
        ASSERT_TRUE(got.has_value()) << line;
        EXPECT_EQ(*got, *want) << line;
      }
    }
  }
}

// A value that ends at the last character of a 64-character block ends only where
// a blank follows it: "1832g" or "1832'" is no number by the full rules, so the
// line is not taken, not even when that value is the record's last; "1832," is read
// by the full rules alone (a comma is no plain separator), or taken with their
// values.
TEST(PlainRecord, AValueAtABlockEdgeEndsOnlyAtABlank) {
  for (int lead = 0; lead < 140; ++lead) {
    for (const char* after : {"g", "'", ",", "\"", "x7"}) {
      const std::string line = "7 1 1 1 " + std::string(static_cast<size_t>(lead), ' ') + "1832" + after + " 5";
      const auto got = fast(line, 2);
      const auto want = full_rules(line, 2);
      if (got) {
        ASSERT_TRUE(want.has_value()) << "took '" << line << "'";
        EXPECT_EQ(*got, *want) << line;
      }
    }
  }
}
