// Output formatting and the input readers.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>

#include "input/fixedcol.h"
#include "input/freeform.h"
#include "text/format.h"

using namespace tav;

// Each case fixes width w and decimals d. A value whose text needs more than w columns fills the
// field with asterisks: 99999.95 at one decimal rounds to 100000.0, eight characters for six
// columns. The exact binary ties 6.25 and 3.125 are expected to come out as 6.2 and 3.12, the even
// last digit.
TEST(Format, FixedColumnFields) {
  struct Case {
    double v;
    int w, d;
    const char* want;
  } cases[] = {
      {100.0, 6, 1, " 100.0"}, {6.25, 6, 1, "   6.2"},   {3.125, 6, 2, "  3.12"},
      {0.0, 6, 1, "   0.0"},   {99999.95, 6, 1, "******"}, {-1.5, 6, 1, "  -1.5"},
      {12345.6, 7, 1, "12345.6"}, {80.0, 8, 2, "   80.00"},
  };
  for (const auto& c : cases) {
    std::string s;
    put_real(s, c.v, c.w, c.d);
    EXPECT_EQ(s, c.want) << c.v;
  }
  // The three special values are appended to one string, so each must fill exactly its six columns
  // for the joined text to match.
  std::string s;
  put_real(s, std::nan(""), 6, 1);
  put_real(s, std::numeric_limits<double>::infinity(), 6, 1);
  put_real(s, -std::numeric_limits<double>::infinity(), 6, 1);
  EXPECT_EQ(s, "   NaN   Inf  -Inf");
  s.clear();
  // put_int also fills with asterisks when the number needs more than w columns: 12345 in 4 gives
  // "****", while -3 fits as "  -3".
  put_int(s, 42, 4);
  put_int(s, 12345, 4);
  put_int(s, -3, 4);
  EXPECT_EQ(s, "  42****  -3");
  // A single-precision value is rounded from its own binary value: 39.85f lies below 39.85.
  s.clear();
  put_realf(s, 39.85f, 6, 1);
  EXPECT_EQ(s, "  39.8");  // 39.85 as a double would give 39.9
}

// The expected line puts a blank before the first item only, right-aligns the number in ten
// columns and appends the later text directly: " abc" + "         7" + "x".
TEST(Format, FreeLine) {
  FreeLine l;
  l.text("abc").num(7).text("x");
  EXPECT_EQ(l.s, " abc         7x");
}

namespace {

// Reads every record of `text` into nint integers followed by ntext character fields of w columns
// each, and renders each record as "i;j;[chars]" until read_record returns false. The character
// buffer is prefilled with '?', so any column the reader leaves untouched would show; the expected
// results show blank padding instead, as "ab" in four columns becoming "ab  ".
std::vector<std::string> read_all(const std::string& text, int nint, int ntext, int w) {
  TextFile f;
  f.open_text("t.txt", text);
  std::vector<std::string> got;
  for (;;) {
    // Fresh buffers for every record, so no value left from the previous record can reach the next
    // one.
    std::vector<int32_t> ints(static_cast<size_t>(nint));
    std::string chars(static_cast<size_t>(ntext * w), '?');
    std::vector<FreeField> fields;
    for (int i = 0; i < nint; ++i) fields.push_back(FreeField::integer(&ints[static_cast<size_t>(i)]));
    for (int i = 0; i < ntext; ++i) fields.push_back(FreeField::chars(chars.data() + i * w, w));
    if (!read_record(f, fields.data(), static_cast<int>(fields.size()))) break;
    std::string rec;
    for (auto v : ints) rec += std::to_string(v) + ";";
    rec += "[" + chars + "]";
    got.push_back(rec);
  }
  return got;
}

}  // namespace

// Each case reads two integers and one four-column field. "hello" is cut to "hell"; 'don''t' keeps
// one quote of the doubled pair and is cut to "don'", while "it''s" in double quotes keeps both.
// Values beyond the fields are dropped, and blank lines are skipped. A file ending before a
// record's fields are complete yields no record for it, but a complete last line without a newline
// still counts.
TEST(FreeForm, Records) {
  struct Case {
    const char* text;
    std::vector<std::string> want;
  } cases[] = {
      {"1 2 abc\n3,4,'x y'\n", {"1;2;[abc ]", "3;4;[x y ]"}},
      {"1\n\n 2\n  hello\n", {"1;2;[hell]"}},                    // record over lines, blank line
      {"+5 -6 \"it''s\" extra values\n \n\t\n", {"5;-6;[it'']"}},  // blank lines at the end
      {"1 2 ab\n7 8", {"1;2;[ab  ]"}},  // the file ends inside the last record: end of file
      {"1\t2\tab\r\n", {"1;2;[ab  ]"}},                        // tabs, CRLF
      {"9 9 'don''t'\n", {"9;9;[don']"}},
      {"1 2 a\n3 4 b", {"1;2;[a   ]", "3;4;[b   ]"}},          // no final newline
  };
  for (const auto& c : cases) EXPECT_EQ(read_all(c.text, 2, 1, 4), c.want) << c.text;
}

// Only one optional sign followed by decimal digits within the int32 range is accepted: 2147483648
// is one past the largest value and fails. v is compared only for accepted tokens.
TEST(FreeForm, Integers) {
  struct Case {
    const char* tok;
    bool ok;
    int32_t v;
  } cases[] = {{"12", true, 12},          {"+12", true, 12},         {"-7", true, -7},
               {"2147483647", true, 2147483647}, {"2147483648", false, 0}, {"1.5", false, 0},
               {"", false, 0},            {"++1", false, 0},         {"12a", false, 0}};
  for (const auto& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(parse_int32(c.tok, v), c.ok) << c.tok;
    if (c.ok) {
      EXPECT_EQ(v, c.v);
    }
  }
}

// Columns are 1-based and inclusive: in "   12   7" columns 1 to 5 give 12 and columns 6 to 9 give
// 7. A range wholly past the end of the line reads as 0 and succeeds.
TEST(FixedColumn, Fields) {
  int32_t v = -1;
  EXPECT_TRUE(fixed_int("   12   7", 1, 5, v));
  EXPECT_EQ(v, 12);
  EXPECT_TRUE(fixed_int("   12   7", 6, 9, v));
  EXPECT_EQ(v, 7);
  EXPECT_TRUE(fixed_int("1 2", 1, 3, v));  // blanks count as nothing
  EXPECT_EQ(v, 12);
  EXPECT_TRUE(fixed_int("ab", 5, 9, v));  // beyond the end of a short line
  EXPECT_EQ(v, 0);
  EXPECT_FALSE(fixed_int("  x1", 1, 4, v));
  // With 5 implied decimals a field holding a point is read as written, and one without a point is
  // scaled by 10^-5: 12500 gives 0.125, -25 gives -0.00025, 123456 gives 1.23456.
  float r = -1;
  EXPECT_TRUE(fixed_real("   0.12500", 1, 10, 5, r));
  EXPECT_EQ(r, 0.125f);
  EXPECT_TRUE(fixed_real("     12500", 1, 10, 5, r));
  EXPECT_EQ(r, 0.125f);
  EXPECT_TRUE(fixed_real("       -25", 1, 10, 5, r));
  EXPECT_EQ(r, -0.00025f);
  EXPECT_TRUE(fixed_real("    123456", 1, 10, 5, r));
  EXPECT_EQ(r, 1.23456f);
  EXPECT_FALSE(fixed_real("   1.2.3", 1, 10, 5, r));
  EXPECT_FALSE(fixed_real("   abc", 1, 10, 5, r));
}

// Frequencies of up to 7 digits, with a point anywhere or 5 implied decimals, read
// as the correctly rounded single-precision value of their decimal text, as are the
// forms of 8 digits and more, signs and exponents.
TEST(FixedColumn, RealsAreTheRoundedValueOfTheirText) {
  // A fixed seed makes the 200000 trials the same on every run.
  std::mt19937 rng(5);
  for (int trial = 0; trial < 200000; ++trial) {
    const int ndig = 1 + static_cast<int>(rng() % 9);
    std::string digits;
    for (int d = 0; d < ndig; ++d) digits.push_back(static_cast<char>('0' + rng() % 10));
    // pointat runs from -1 to ndig: -1 means no point, 0 puts it before the first digit and ndig
    // after the last.
    const int pointat = static_cast<int>(rng() % static_cast<uint32_t>(ndig + 2)) - 1;  // -1: no point
    std::string field = digits, text;
    // Without a point the reference text places one five digits from the right, padding with
    // zeros: "42" becomes "0.00042" and "1234567" becomes "12.34567".
    if (pointat < 0) {
      text = ndig <= 5 ? "0." + std::string(static_cast<size_t>(5 - ndig), '0') + digits
                       : digits.substr(0, static_cast<size_t>(ndig - 5)) + "." + digits.substr(static_cast<size_t>(ndig - 5));
    } else {
      field.insert(static_cast<size_t>(pointat), ".");
      text = field;
    }
    if (rng() % 8 == 0) {
      field = "-" + field;
      text = "-" + text;
    }
    // std::from_chars yields the correctly rounded float of the reference text, which is what
    // fixed_real must reproduce bit for bit.
    float want = 0;
    ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), want).ec, std::errc()) << text;
    // The longest field is a sign, nine digits and a point, eleven characters, so it always fits
    // right-aligned in twelve columns.
    const std::string line = std::string(12 - field.size(), ' ') + field;
    float got = -1;
    ASSERT_TRUE(fixed_real(line, 1, 12, 5, got)) << line;
    ASSERT_EQ(got, want) << "'" << line << "' read as " << text;
  }
}
