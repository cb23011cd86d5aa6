// Counting the lines of a file: one pass that counts newlines and looks for the bytes
// no text holds (NUL, carriage return), and a count run on a helper thread while
// the run reads its other inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <vector>

#include "input/textfile.h"

namespace tav {

// Newlines in p[0..len); `dirty` is set when a NUL byte or a carriage return is
// among the bytes (and left as it is otherwise).
size_t count_newlines(const char* p, size_t len, bool& dirty);

// The lines of a file, added up over its blocks in order.
struct LineTally {
  int64_t newlines = 0;
  char last = '\n';   // the last byte so far
  bool dirty = false;  // a NUL byte or a carriage return so far

  void add(const char* p, size_t len) {
    if (len == 0) return;
    newlines += static_cast<int64_t>(count_newlines(p, len, dirty));
    last = p[len - 1];
  }
  // Blank ones included; a final line without newline counts.
  int64_t lines() const { return newlines + (last != '\n' ? 1 : 0); }
};

// Bytes counted at a time.
inline constexpr size_t kCountBlock = size_t{256} << 10;

// Lines of the file open on `fd`, from its start, blank ones included (a final line
// without newline counts): false when it holds a NUL byte or a carriage return or
// cannot be read. Positioned reads: the descriptor's offset is not moved.
bool count_fd_lines(int fd, int64_t& lines);

// The lines of an input file, counted on a helper thread. The helper reads its own
// copy of the file's descriptor, so the file's reader is not disturbed and the run
// may end at any time while it counts.
class LineCount {
 public:
  // Starts the count (nothing for a text held in memory). With `later` it runs on
  // the thread that first calls count_now() or take(): a helper that has other
  // phases to run counts in turn with them instead of on a thread of its own.
  void start(const TextFile& f, bool later = false);
  void count_now() {
    if (result_.valid()) result_.wait();
  }
  // Waits for the count: the lines when it ran through cleanly, -1 otherwise (never
  // started, a NUL byte or carriage return, a read error; the reader then counts
  // line by line and reports it).
  int64_t take();

 private:
  std::future<int64_t> result_;
};

}  // namespace tav
