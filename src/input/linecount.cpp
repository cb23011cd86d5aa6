#include "input/linecount.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <vector>

#include "base/isa.h"

namespace tav {

TAV_CLONES
size_t count_newlines(const char* p, size_t len, bool& dirty) {
  // Byte-wide counters over 32 lanes, emptied every 255 steps before they overflow;
  // the compiler turns the lane loop into vector compares.
  constexpr size_t kLanes = 32;
  constexpr size_t kSpan = 255 * kLanes;
  size_t n = 0;
  unsigned char bad = 0;
  size_t i = 0;
  while (len - i >= kLanes) {
    const size_t stop = i + std::min(kSpan, (len - i) / kLanes * kLanes);
    unsigned char acc[kLanes] = {};
    unsigned char odd[kLanes] = {};
    for (; i < stop; i += kLanes) {
      for (size_t k = 0; k < kLanes; ++k) {
        const unsigned char c = static_cast<unsigned char>(p[i + k]);
        acc[k] = static_cast<unsigned char>(acc[k] + (c == '\n'));
        odd[k] = static_cast<unsigned char>(odd[k] | (c == '\0') | (c == '\r'));
      }
    }
    for (size_t k = 0; k < kLanes; ++k) {
      n += acc[k];
      bad = static_cast<unsigned char>(bad | odd[k]);
    }
  }
  for (; i < len; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    n += c == '\n';
    bad = static_cast<unsigned char>(bad | (c == '\0') | (c == '\r'));
  }
  if (bad != 0) dirty = true;
  return n;
}

bool count_fd_lines(int fd, int64_t& lines) {
  std::vector<char> buf;
  try {
    buf.resize(kCountBlock);
  } catch (const std::bad_alloc&) {
    return false;
  }
  LineTally tally;
  off_t at = 0;
  for (;;) {
    const ssize_t got = ::pread(fd, buf.data(), buf.size(), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    tally.add(buf.data(), static_cast<size_t>(got));
    if (tally.dirty) return false;
    at += got;
  }
  lines = tally.lines();
  return true;
}

void LineCount::start(const TextFile& f, bool later) {
  const int fd = f.fd() >= 0 ? ::fcntl(f.fd(), F_DUPFD_CLOEXEC, 0) : -1;
  if (fd < 0) return;
  try {
    result_ = std::async(later ? std::launch::deferred : std::launch::async, [fd] {
      int64_t lines = -1;
      if (!count_fd_lines(fd, lines)) lines = -1;
      ::close(fd);
      return lines;
    });
  } catch (...) {  // no thread for it: the reader counts
    ::close(fd);
  }
}

int64_t LineCount::take() {
  if (!result_.valid()) return -1;
  return result_.get();
}

}  // namespace tav
