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

// Tokenizer of one line.
class FreeTokens {
 public:
  explicit FreeTokens(std::string_view line) : line_(line) {}
  // Next value. Sets `null` for an empty value between two commas. False when the
  // line holds no more values. A quote left open ends with `open_quote` set.
  bool next(std::string_view& value, bool& quoted, bool& null);
  bool open_quote() const { return open_quote_; }

 private:
  std::string_view line_;
  size_t pos_ = 0;
  bool open_quote_ = false;
  std::string unq_;
};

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

// One record read in parts, for records whose later values depend on earlier ones
// (a count, then that many values): the rules of read_record over all its parts.
class FreeRecord {
 public:
  explicit FreeRecord(TextFile& f) : f_(f) {}
  // The record's first line: kWhole when it holds the whole record in the plainest
  // form, read in one go (read_plain_fields: n fields; start_counted:
  // read_plain_record); kParts when the record is to be read with take() (the line
  // kept for it); kEnd at end of file.
  enum Start { kEnd, kWhole, kParts };
  Start start(const FreeField* fields, int n);
  Start start_counted(int32_t* head, int nhead, int32_t* out, int32_t cap);
  // The record's next n values; false at end of file.
  bool take(const FreeField* fields, int n);
  // The record's next n values, all integers, into out[0..n-1].
  bool take_ints(int32_t* out, int32_t n);
  // Ends the record: the rest of its last line is ignored, unless the record ran over
  // several lines (an input error, as for read_record).
  void end();

 private:
  // The next value into its field.
  bool take_one(const FreeField& fd);
  void open_line(std::string_view line);

  TextFile& f_;
  FreeTokens toks_{std::string_view()};
  bool open_ = false;  // a line of the record is being read
  bool used_ = false;  // ... and gave it a value
  int lines_ = 0;      // lines that gave the record values
};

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

}  // namespace tav
