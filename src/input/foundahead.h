// hap.found read from both ends at once. Its lines are almost always one plain
// record each, so the record count at any line is known from the line count before
// the reading gets there. The file is cut into pieces at places the count marked; a
// helper takes the pieces from the last one backwards, parses each from the count
// guessed for its start, puts its numbers in the table and notes each line's animal,
// while the main reader goes forwards. When the main reader arrives at a piece's
// first line with exactly the guessed count, the guess held: it takes the piece's
// lines as read (waiting for the helper if it is still at that piece) and goes on
// after them. A piece the helper has not begun is the main reader's, and the helper
// stops there. If the main reader arrives with another count, or passes a piece's
// first line inside a record, the helper is stopped and the numbers of the pieces
// not taken are cleared; the main reader goes on alone. Within a piece the helper
// stops at the first line it cannot take in the plain way (a record over several
// lines, a blank line, an animal without a row, a number beyond 16 bits, a damaged
// line); the main reader goes on from there, so every message and failure comes
// where and as it would with one thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

#include "input/linecount.h"
#include "input/textfile.h"
#include "store/store.h"
#include "base/held.h"

namespace tav {

// The line's numbers into a 16-bit run when every one fits; false (nothing copied)
// otherwise.
bool copy_narrow(const int32_t* from, int32_t n, int16_t* to);

class FoundAhead {
 public:
  // A line the helper took; `homo`: its pair's homozygous segments over its n
  // segments when it is the pair's second line, else -1.
  struct Line {
    int32_t anim, pnt, n, row, homo;
  };
  // A piece: from its first line to the next piece's first line (the last one to
  // the end of the file).
  struct Piece {
    int64_t from = 0;  // byte offset of its first line
    long fromline = 0;  // lines before it
    int32_t c0 = 0;    // records before it, by the guess
    // Filled by the helper, read once `done` is set.
    std::vector<Line> lines;
    int64_t end = 0;  // offset after the last line taken
    long endline = 0;
    int32_t glast = -1;  // the last index whose numbers it wrote
    std::atomic<bool> done{false};
  };

  FoundAhead() = default;
  FoundAhead(const FoundAhead&) = delete;
  FoundAhead& operator=(const FoundAhead&) = delete;
  ~FoundAhead() { cancel(); }

  // Starts the helper on the pieces cut at the first line starts after `marks`
  // (the main reader has read `start_lines` lines before its first record), when
  // they lie far enough on. Nothing when the table is not 16-bit.
  void start(Store& st, const TextFile& f, const std::vector<LineMark>& marks, long start_lines,
             int32_t echo_lines);

  // The offset of the next piece's first line: the main reader calls arrive() once
  // it is there or beyond (the largest offset when the helper is not running).
  int64_t border() const {
    return next_ < np_ ? pieces_[static_cast<size_t>(next_)].from : std::numeric_limits<int64_t>::max();
  }
  // The main reader has read c records and stands at `offset` >= border(). Returns
  // the piece whose lines it takes as read (it then goes on at the piece's end), or
  // nullptr when it reads on itself: the piece was not begun by the helper (it is
  // the main reader's now), or the guess failed (the helper is stopped).
  const Piece* arrive(int32_t c, int64_t offset);
  // Stops the helper and clears the numbers of the pieces not taken.
  void cancel();

 private:
  void run();
  void parse(Piece& p, int64_t to, std::vector<int32_t>& nums);

  Store* st_ = nullptr;
  TextFile part_;  // the helper's reader
  std::array<Piece, kPieces> pieces_;
  int np_ = 0;     // pieces cut
  int next_ = 0;   // the next piece the main reader arrives at
  // Who has which pieces: the main reader those up to `mine`, the helper those from
  // `low` on, packed in one word ((mine + 1) << 32 | low) so that each claims a
  // piece only while the other has not.
  std::atomic<uint64_t> claims_{0};
  std::atomic<bool> stop_{false};
  Beside helper_;
};

}  // namespace tav
