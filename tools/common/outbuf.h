// A text output file written through a large buffer, with fast integer formatting.
// Every write is checked: close() reports a short write, a failed flush or a failed
// close, so a tool never ends normally with a file that was cut short.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

class OutBuf {
 public:
  OutBuf() = default;
  OutBuf(const OutBuf&) = delete;
  OutBuf& operator=(const OutBuf&) = delete;
  ~OutBuf();

  // Creates or truncates `path`; false (with the reason in error()) when it cannot.
  bool open(const std::string& path);
  bool is_open() const { return f_ != nullptr; }

  OutBuf& text(std::string_view t) {
    if (buf_.size() + t.size() > kFlushAt) drain();
    buf_.insert(buf_.end(), t.begin(), t.end());
    return *this;
  }
  OutBuf& ch(char c) {
    if (buf_.size() >= kFlushAt) drain();
    buf_.push_back(c);
    return *this;
  }
  // Integer in as few characters as it needs.
  OutBuf& num(int64_t v);
  // Integer right-aligned in w columns (wider values are written whole).
  OutBuf& num(int64_t v, int w);
  // Real right-aligned in w columns with d decimals (printf "%w.df").
  OutBuf& real(double v, int w, int d);

  // Flushes and closes; false when anything failed to be written.
  bool close();
  const std::string& path() const { return path_; }
  const std::string& error() const { return err_; }

 private:
  static constexpr size_t kFlushAt = 1 << 20;
  void drain();

  std::FILE* f_ = nullptr;
  std::string path_, err_;
  std::vector<char> buf_;
};

}  // namespace tools
