// Buffered line reader over one input file. Lines are returned as views into a
// reused buffer (valid until the next call), with their 1-based line number.
// A final line without newline is a line; a trailing carriage return is dropped.
// A line holding a NUL byte or another carriage return is an input error, found
// within the first buffer of the line. A file whose length changes between two
// passes over it is an input error too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/bigalloc.h"

namespace tav {

class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();

  // Opens `path` for reading, creating it empty when it does not exist.
  // Ends the run with an input error when it cannot be opened.
  void open_or_create(const std::string& path);
  // Reads from an in-memory text (tests and fuzzing); `name` is used in messages.
  void open_text(std::string name, std::string text);

  // Next line; false at end of file.
  bool next(std::string_view& line);
  // Skips one line; false at end of file.
  bool skip() { std::string_view l; return next(l); }
  // Back to the start of the file, line count 0.
  void rewind();
  // From the start, the lines of the whole file (blank ones included) in one quick
  // pass over large blocks, then back to the start. False, with `lines` unset, when
  // the file holds a NUL byte or a carriage return (the line-by-line reading then
  // tells where).
  bool count_lines(int64_t& lines);

  const std::string& name() const { return name_; }
  // The open descriptor; -1 for a text held in memory.
  int fd() const { return fd_; }
  // The bytes of the file (of the text in memory); -1 when it is no plain file (a
  // pipe) or the system does not tell.
  int64_t bytes() const;
  long lineno() const { return lineno_; }
  // Input error at the current line.
  [[noreturn]] void error(std::string_view what) const;

 private:
  bool fill();
  // A NUL byte or a carriage return inside a line is an input error: the whole line,
  // or the part of a long line read so far.
  void check_line(std::string_view line) const;
  void check_part(std::string_view part);
  // On from byte `offset` (a line start) as line `lineno` + 1.
  void go_to(int64_t offset, long lineno);
  // Resizes the buffer; ends the run with kExitMemory when that fails.
  void grow(size_t size);

  std::string name_;
  int fd_ = -1;
  bool mem_ = false;
  Table<char> buf_;
  size_t begin_ = 0, end_ = 0;
  int64_t at_ = 0;  // file offset of the byte after buf_[end_ - 1]
  bool eof_ = false;
  int64_t counted_ = -1;  // the file's length when a pass last read all of it
  long lineno_ = 0;
};

}  // namespace tav
