#include "text/outfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/fail.h"
#include "base/outputs.h"

namespace tav {

namespace {
constexpr size_t kOutBuffer = size_t{1} << 16;
}

OutFile::~OutFile() {
  if (f_ != nullptr) std::fclose(f_);
}

void OutFile::open(const std::string& path) {
  name_ = path;
  // A regular file (or a link to one: the file it names) is written under a
  // temporary name and put in place at the end; anything else (a terminal, a pipe,
  // /dev/null) is written directly.
  std::string target = path, temp = path;
  struct stat sb {};
  const bool exists = ::stat(path.c_str(), &sb) == 0;
  if (!exists || S_ISREG(sb.st_mode)) {
    if (exists) {
      if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
      }
    }
    temp = temp_name(target);
    if (!add_output(target, temp)) temp = path;
  }
  f_ = std::fopen(temp.c_str(), "w");
  if (f_ == nullptr) {
    fail(kExitWrite, " tavrel: cannot create " + temp + ": " + std::strerror(errno));
  }
  // The stream takes its buffer's size only with the buffer itself.
  try {
    buf_.resize(kOutBuffer);
    std::setvbuf(f_, buf_.data(), _IOFBF, buf_.size());
  } catch (const std::bad_alloc&) {  // the stream's own small buffer serves
  }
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

void commit_reports() {
  std::string failed;
  if (!tav::commit_outputs(failed)) {
    fail(kExitWrite, " tavrel: could not put " + failed + " in place: " + std::strerror(errno));
  }
}

}  // namespace tav
