// Counting the lines of a file: one pass that counts newlines and looks for the bytes
// no text holds (NUL, carriage return).
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace tav
