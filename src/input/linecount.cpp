#include "input/linecount.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <vector>

namespace tav {

#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
__attribute__((target_clones("avx2", "default")))
#endif
#endif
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

bool count_fd_lines(int fd, int64_t& lines, LineMark* mid) {
  std::vector<char> buf;
  try {
    buf.resize(kCountBlock);
  } catch (const std::bad_alloc&) {
    return false;
  }
  LineTally tally;
  off_t at = 0;
  const int64_t want = mid != nullptr ? mid->offset : -1;
  if (mid != nullptr) mid->offset = -1;
  for (;;) {
    if (at == want) *mid = {want, tally.newlines};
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

void LineCount::start(const TextFile& f) {
  const int fd = f.fd() >= 0 ? ::fcntl(f.fd(), F_DUPFD_CLOEXEC, 0) : -1;
  if (fd < 0) return;
  // The middle mark lies at the start of a block.
  struct stat sb {};
  const int64_t block = static_cast<int64_t>(kCountBlock);
  const int64_t half = ::fstat(fd, &sb) == 0 ? static_cast<int64_t>(sb.st_size) / 2 / block * block : 0;
  try {
    result_ = std::async(std::launch::async, [fd, half] {
      Counted c{-1, {half > 0 ? half : -1, 0}};
      if (!count_fd_lines(fd, c.lines, &c.mid)) c = {-1, {}};
      ::close(fd);
      return c;
    });
  } catch (...) {  // no thread for it: the reader counts
    ::close(fd);
  }
}

int64_t LineCount::take() {
  if (!result_.valid()) return -1;
  const Counted c = result_.get();
  mid_ = c.mid;
  return c.lines;
}

}  // namespace tav
