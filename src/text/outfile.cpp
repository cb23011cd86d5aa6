#include "text/outfile.h"

#include <cerrno>
#include <cstring>

#include "text/fail.h"

namespace tav {

OutFile::~OutFile() {
  if (f_ != nullptr) std::fclose(f_);
}

void OutFile::open(const std::string& path) {
  name_ = path;
  f_ = std::fopen(path.c_str(), "w");
  if (f_ == nullptr) {
    fail(kExitWrite, " tavrel: cannot create " + path + ": " + std::strerror(errno));
  }
  std::setvbuf(f_, nullptr, _IOFBF, 1 << 20);
}

void OutFile::write(std::string_view text) {
  if (failed_ || text.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), f_) != text.size()) {
    failed_ = true;
    err_ = errno;
  }
}

void OutFile::finish() {
  if (f_ == nullptr) return;
  if (!failed_ && (std::fflush(f_) != 0 || std::ferror(f_))) {
    failed_ = true;
    err_ = errno;
  }
  if (failed_) {
    fail(kExitWrite, " tavrel: could not write " + name_ + ": " + std::strerror(err_));
  }
}

}  // namespace tav
