// Free-form records: values separated by blanks, tabs or commas; a text value may be
// quoted with ' or " (a doubled quote inside stands for one). A record that needs
// more values than its line holds goes on with the next line(s); blank lines hold no
// values; values beyond the ones wanted are ignored and the rest of the last line is
// consumed. The end of the file inside a record counts as the end of the file.
// Values left over on the last line of a record that runs over several lines are an
// input error: a line before it was cut short, its record took the next line's
// values, and every record after it would start at the wrong value.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "input/textfile.h"

namespace tav {

// One wanted value of a record: an integer, or a text of a fixed width (longer
// values keep their leading characters, shorter ones are padded with blanks).
struct FreeField {
  enum Kind { kInt, kText } kind;
  int width = 0;          // kText: number of characters written to `text`
  int32_t* num = nullptr; // kInt destination
  char* text = nullptr;   // kText destination
  static FreeField integer(int32_t* p) { return {kInt, 0, p, nullptr}; }
  static FreeField chars(char* p, int w) { return {kText, w, nullptr, p}; }
};

// Reads one record; false at end of file (also inside the record). A value that
// does not read as a 32-bit integer where one is wanted, or values left over after
// a record over several lines, is a fatal input error.
bool read_record(TextFile& f, const FreeField* fields, int n);

// A record whose values all stand on `line` in the plainest form, read in one go:
// each value a run of characters other than blanks, tabs and commas that does not
// begin with a quote, the values separated by blanks or tabs; an integer a run of 1
// to 9 decimal digits. The rest of the line after the last value is not looked at.
// Stores the values and returns true. False for a line in any other form (the full
// rules then read it, or tell its error); the fields may then hold anything.
bool read_plain_fields(std::string_view line, const FreeField* fields, int n);

// Adds one to a record count; more records than a count holds is an input error.
inline void count_record(TextFile& f, int32_t& count) {
  if (count == INT32_MAX) f.error("more than 2147483647 records");
  ++count;
}

// Parses a whole integer token ("+12", "-3"); false when it is not one or overflows.
bool parse_int32(std::string_view tok, int32_t& out);

// A whole record on one line in the plainest form, read in one go: `nhead` values
// (the last of them the count n, at most `cap`, of the values that follow), then n
// values, each a run of at most 9 (head) or 5 (the rest) decimal digits, separated
// by blanks or tabs; the rest of the line after the last value is not looked at.
// Stores the values in head[0..nhead-1] and out[0..n-1] and returns true. False for
// a line in any other form (the values then read by the full rules give the record,
// or its error); head and out may then hold anything.
bool read_plain_record(std::string_view line, int32_t* head, int nhead, int32_t* out, int32_t cap);

// Tokenizer of one line, exposed for reuse by readers of long numeric lines.
class FreeTokens {
 public:
  explicit FreeTokens(std::string_view line) : line_(line) {}
  // Next value. Sets `null` for an empty value between two commas. False when the
  // line holds no more values. A quote left open ends with `open_quote` set.
  bool next(std::string_view& value, bool& quoted, bool& null);
  bool open_quote() const { return open_quote_; }
  // Fast path for lines of plain numbers: when the next value is a run of 1 to 9
  // decimal digits that ends the line or is followed by a blank or a comma, converts
  // it, consumes it as next() would and returns true. Otherwise (no value left, or
  // a value of any other form) consumes nothing and returns false, and next()
  // reads the value by the full rules.
  bool next_plain(int32_t& v);
  // The same for up to `need` values in a row: takes 64 characters at a time while
  // they hold only digits, blanks and tabs, and values of at most 8 digits; stores
  // the values in out[0..] and returns how many it took (possibly none). The rest is
  // left to next_plain() and next().
  size_t next_plain_run(int32_t* out, size_t need);

 private:
  std::string_view line_;
  size_t pos_ = 0;
  bool open_quote_ = false;
  std::string unq_;
};

// The value of the first `len` (1..8) of eight digits given as bytes 0..9, the
// first digit in the lowest byte: the digits become an 8-digit number with leading
// zeros, then pairs, fours and the whole (each step joins neighbouring fields).
inline uint32_t eight_digits(uint64_t d, int len) {
  d <<= 8 * (8 - len);
  d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFu;
  d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFu;
  d = (d * 10000 + (d >> 32)) & 0xFFFFFFFFu;
  return static_cast<uint32_t>(d);
}

inline bool FreeTokens::next_plain(int32_t& v) {
  const char* p = line_.data() + pos_;
  const char* const e = line_.data() + line_.size();
  while (p < e && (*p == ' ' || *p == '\t')) ++p;
  const char* q = p;
  uint32_t x = 0;
  if (e - p >= 8) {
    // Eight characters at once (first character in the lowest byte): digits become
    // bytes 0..9; the lowest byte of `nd` that is not 0 marks the first non-digit
    // (the bytes above it may be disturbed by carries; they are not looked at).
    uint64_t d;
    std::memcpy(&d, p, 8);
    d ^= 0x3030303030303030u;
    const uint64_t nd = (d | (d + 0x0606060606060606u)) & 0xF0F0F0F0F0F0F0F0u;
    if (nd == 0) return false;  // 8 digits or more: the full rules
    const int len = __builtin_ctzll(nd) >> 3;
    if (len == 0) return false;
    x = eight_digits(d, len);
    q = p + len;
  } else {
    while (q < e && static_cast<unsigned char>(*q - '0') <= 9 && q - p < 9) {
      x = x * 10 + static_cast<uint32_t>(*q - '0');
      ++q;
    }
    if (q == p || (q < e && static_cast<unsigned char>(*q - '0') <= 9)) return false;
  }
  if (q < e) {
    if (*q != ' ' && *q != '\t' && *q != ',') return false;
    // One separating comma (with blanks around it) belongs to the value, as in next().
    while (q < e && (*q == ' ' || *q == '\t')) ++q;
    if (q < e && *q == ',') ++q;
  }
  pos_ = static_cast<size_t>(q - line_.data());
  v = static_cast<int32_t>(x);
  return true;
}

}  // namespace tav
