/*
 * Output collects in buf_, and drain() hands it to the file when an addition would pass kFlushAt
 * and at close. The first error is kept in err_; after that, later drains discard their data, so
 * close() reports that first failure.
 */
#include "common/outbuf.h"

#include <cerrno>
#include <charconv>
#include <cstring>

namespace tools {

OutBuf::~OutBuf() {
  if (f_ != nullptr) std::fclose(f_);
}

bool OutBuf::open(const std::string& path) {
  path_ = path;
  f_ = std::fopen(path.c_str(), "wb");
  if (f_ == nullptr) {
    err_ = std::string("cannot create ") + path + ": " + std::strerror(errno);
    return false;
  }
  buf_.reserve(kFlushAt + 4096);
  return true;
}

void OutBuf::drain() {
  if (f_ != nullptr && err_.empty() && !buf_.empty()) {
    if (std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) {
      err_ = std::string("write failed on ") + path_ + ": " + std::strerror(errno);
    }
  }
  // The buffer is emptied even when nothing was written, so it cannot grow after an error.
  buf_.clear();
}

OutBuf& OutBuf::num(int64_t v) {
  char tmp[24];
  auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
  return text(std::string_view(tmp, static_cast<size_t>(r.ptr - tmp)));
}

OutBuf& OutBuf::num(int64_t v, int w) {
  char tmp[24];
  auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
  const int len = static_cast<int>(r.ptr - tmp);
  // Pads up to w; a number longer than w is written whole, with no padding.
  for (int i = len; i < w; ++i) ch(' ');
  return text(std::string_view(tmp, static_cast<size_t>(len)));
}

OutBuf& OutBuf::real(double v, int w, int d) {
  char tmp[64];
  const int len = std::snprintf(tmp, sizeof tmp, "%*.*f", w, d, v);
  return text(std::string_view(tmp, static_cast<size_t>(len)));
}

bool OutBuf::close() {
  // Never opened, or already closed: the result reflects only an earlier error, such as a failed
  // open.
  if (f_ == nullptr) return err_.empty();
  drain();
  if (std::fflush(f_) != 0 && err_.empty()) {
    err_ = std::string("write failed on ") + path_ + ": " + std::strerror(errno);
  }
  if (std::fclose(f_) != 0 && err_.empty()) {
    err_ = std::string("close failed on ") + path_ + ": " + std::strerror(errno);
  }
  // Cleared so the destructor does not close the stream a second time.
  f_ = nullptr;
  return err_.empty();
}

}  // namespace tools
