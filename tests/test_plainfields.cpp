// The one-go reader of records of mixed values (read_plain_fields) against the full
// rules of FreeTokens::next: on random pedigree-like lines mixing plain values with
// signs, commas, quotes, tabs, long numbers, short records and lines longer than a
// block, whenever the fast reader takes a line it gives exactly the record the full
// rules read from that one line; and it takes the plain lines the files are made of.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "input/freeform.h"

using namespace tav;

namespace {

// Sex, animal, sire, dam, birth date, identifier: the layout of a pedigree line.
struct Rec {
  char sex[1];
  int32_t anim = 0, sire = 0, dam = 0;
  char date[8];
  char id[17];
  std::string show() const {
    return std::string(sex, 1) + "|" + std::to_string(anim) + "|" + std::to_string(sire) + "|" +
           std::to_string(dam) + "|" + std::string(date, 8) + "|" + std::string(id, 17);
  }
};

void fields_of(Rec& r, FreeField* f) {
  f[0] = FreeField::chars(r.sex, 1);
  f[1] = FreeField::integer(&r.anim);
  f[2] = FreeField::integer(&r.sire);
  f[3] = FreeField::integer(&r.dam);
  f[4] = FreeField::chars(r.date, 8);
  f[5] = FreeField::chars(r.id, 17);
}

// The record by the full rules when the line holds it whole without an error.
std::optional<std::string> full_rules(std::string_view line) {
  Rec r;
  FreeField f[6];
  fields_of(r, f);
  FreeTokens t(line);
  std::string_view v;
  bool q = false, null = false;
  for (const FreeField& fd : f) {
    if (!t.next(v, q, null) || t.open_quote()) return std::nullopt;
    if (fd.kind == FreeField::kInt) {
      if (q || null || !parse_int32(v, *fd.num)) return std::nullopt;
    } else {
      const size_t k = std::min(v.size(), static_cast<size_t>(fd.width));
      std::copy(v.begin(), v.begin() + static_cast<long>(k), fd.text);
      std::fill(fd.text + k, fd.text + fd.width, ' ');
    }
  }
  return r.show();
}

std::optional<std::string> fast(std::string_view line) {
  // The line alone in a block of its exact size, so that a read outside it shows
  // under the address sanitizer.
  std::unique_ptr<char[]> own(new char[line.size() + 1]);
  std::copy(line.begin(), line.end(), own.get());
  Rec r;
  FreeField f[6];
  fields_of(r, f);
  if (!read_plain_fields(std::string_view(own.get(), line.size()), f, 6)) return std::nullopt;
  return r.show();
}

}  // namespace

TEST(PlainFields, TakesWhatTheFullRulesReadOnOneLine) {
  std::mt19937 rng(77);
  auto pick = [&rng](uint32_t m) { return rng() % m; };
  const std::vector<std::string> odd = {"+5", "-7", "2.5", "12x", "'3'", "\"4\"", ",", " , ", "a,b", "x'y",
                                        "'open", "1234567890", "2147483648", "000000012", "999999999"};
  auto digits = [&](int n) {
    std::string s;
    for (int d = 0; d < n; ++d) s.push_back(static_cast<char>('0' + pick(10)));
    return s;
  };
  auto word = [&](int n) {
    std::string s;
    for (int d = 0; d < n; ++d) s.push_back(static_cast<char>(pick(3) ? 'A' + pick(26) : '0' + pick(10)));
    return s;
  };
  int taken = 0, plain_lines = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    const bool plain = pick(3) != 0;
    auto sep = [&] { return pick(8) == 0 ? std::string(1 + pick(4), pick(2) ? ' ' : '\t') : std::string(" "); };
    std::vector<std::string> vals = {pick(9) == 0 ? word(2) : std::string(1, "MF"[pick(2)]),
                                     digits(1 + static_cast<int>(pick(9))), digits(1 + static_cast<int>(pick(9))),
                                     digits(1 + static_cast<int>(pick(9))), digits(6 + static_cast<int>(pick(5))),
                                     word(1 + static_cast<int>(pick(24)))};
    if (!plain) vals[pick(6)] = odd[pick(static_cast<uint32_t>(odd.size()))];
    const size_t present = pick(6) == 0 ? pick(6) : 6;
    std::string line(pick(4) == 0 ? pick(40) : 0, ' ');
    for (size_t i = 0; i < present; ++i) line += (i ? sep() : std::string()) + vals[i];
    if (pick(3) == 0) line += sep() + (plain ? word(static_cast<int>(pick(50))) : odd[pick(static_cast<uint32_t>(odd.size()))]);
    const auto want = full_rules(line);
    const auto got = fast(line);
    if (got) {
      ASSERT_TRUE(want.has_value()) << "took a line the full rules do not read whole: '" << line << "'";
      ASSERT_EQ(*got, *want) << "line '" << line << "'";
      ++taken;
    }
    if (plain && present == 6) {
      ++plain_lines;
      EXPECT_TRUE(got.has_value()) << "declined a plain line: '" << line << "'";
    }
  }
  EXPECT_GT(taken, 8000);
  EXPECT_GT(plain_lines, 8000);
}

// Values that end at the last character of a block of 64, or run past it; values
// of 9 digits anywhere.
TEST(PlainFields, ValuesAtTheBlockEdge) {
  for (int lead = 0; lead < 80; ++lead) {
    for (const std::string& last : {std::string("HOLUSA000123"), std::string("7"), std::string("1,2"),
                                    std::string("ab'c")}) {
      const std::string line = std::string(static_cast<size_t>(lead), ' ') + "M 123456789 0 98765 20010101 " + last;
      const auto got = fast(line);
      const auto want = full_rules(line);
      ASSERT_TRUE(want.has_value()) << line;
      if (got) {
        EXPECT_EQ(*got, *want) << line;
      }
      // A comma goes to the full rules (a quote inside a value may); a plain line is taken.
      if (last.find(',') != std::string::npos) {
        EXPECT_FALSE(got.has_value()) << line;
      } else if (last.find('\'') == std::string::npos) {
        EXPECT_TRUE(got.has_value()) << line;
      }
    }
  }
}
