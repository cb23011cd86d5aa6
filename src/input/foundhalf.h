// The second half of hap.found read beside the first. Its lines are almost always
// one plain record each, so the record count where the second half starts is known
// from the line count before the reading gets there: the helper parses the second
// half from that guess, puts its numbers in the table and notes each line's animal.
// When the main reader arrives at the very line with exactly that count, the guess
// held and the noted lines are taken as read; otherwise the helper's numbers are
// cleared and the main reader goes on alone. The helper stops at the first line it
// cannot take in the plain way (a record over several lines, a blank line, an
// animal without a row, a number beyond 16 bits, a damaged line); the main reader
// goes on from there, so every message and failure comes where and as it would.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "input/linecount.h"
#include "input/textfile.h"
#include "store/store.h"
#include "text/held.h"

namespace tav {

// The line's numbers into a 16-bit run when every one fits; false (nothing copied)
// otherwise.
bool copy_narrow(const int32_t* from, int32_t n, int16_t* to);

class FoundHalf {
 public:
  // A line the helper took.
  struct Line {
    int32_t anim, pnt, n, row;
  };

  FoundHalf() = default;
  FoundHalf(const FoundHalf&) = delete;
  FoundHalf& operator=(const FoundHalf&) = delete;
  ~FoundHalf() { cancel(); }

  // Starts the helper on the half from the first line start after mid.offset (the
  // main reader has read `start_lines` lines before its first record, and records
  // are to be numbered from c0 on), when there is one far enough on. Nothing when the
  // table is not 16-bit.
  void start(Store& st, const TextFile& f, LineMark mid, long start_lines, int32_t echo_lines);

  bool running() const { return split_ >= 0; }
  // The main reader has read c records and stands at the start of the helper's half.
  bool meets(int32_t c, const TextFile& f) const { return running() && c == c0_ && f.offset() == split_; }
  // The main reader has gone past the start of the helper's half (the guess failed).
  bool passed(const TextFile& f) const { return running() && f.offset() > split_; }

  // Waits for the helper: its lines (the records from c0 + 1 on), and where the main
  // reader goes on (the offset and line number after the last line taken).
  const std::vector<Line>& join(int64_t& offset, long& lineno);
  // Stops the helper and clears the numbers it put in the table.
  void cancel();

 private:
  void parse();

  Store* st_ = nullptr;
  TextFile part_;  // the helper's reader
  int64_t split_ = -1;  // byte offset of the helper's first line; -1 not running
  int32_t c0_ = 0;      // records before it, by the guess
  std::atomic<bool> stop_{false};
  std::vector<Line> lines_;
  int64_t end_ = 0;  // offset after the last line taken
  long endline_ = 0;
  int32_t gfirst_ = 0, glast_ = -1;  // indexes whose numbers it wrote
  Beside helper_;
};

}  // namespace tav
