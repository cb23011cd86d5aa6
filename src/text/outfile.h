// An output file written through a large buffer under a temporary name, and put in
// place by commit_reports() when the run completes (base/outputs.h): a run that
// fails or is interrupted leaves the earlier file as it was. A failed write is
// remembered and reported by finish(), which the driver calls before it declares
// the run complete; a run never ends normally with an output that was cut short.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "base/bigalloc.h"

namespace tav {

class OutFile {
 public:
  OutFile() = default;
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;
  ~OutFile();

  // Creates the temporary file of `path`; ends the run with a write error when it
  // cannot.
  void open(const std::string& path);
  bool is_open() const { return f_ != nullptr; }
  void write(std::string_view text);
  // Flushes and ends the run with a message and kExitWrite if anything failed.
  void finish();
  const std::string& name() const { return name_; }

 private:
  std::FILE* f_ = nullptr;
  Table<char> buf_;  // the stream's buffer (outlives it: the stream is closed first)
  std::string name_;
  bool failed_ = false;
  int err_ = 0;
};

// Puts every output file in place (after finish() of each); ends the run with a
// message and kExitWrite when one cannot be renamed.
void commit_reports();

}  // namespace tav
