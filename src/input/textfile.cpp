#include "input/textfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <new>
#include <unistd.h>

#include "input/linecount.h"
#include "base/fail.h"

namespace tav {

namespace {
// Read size, and the buffer's first size (it grows for longer lines). The run keeps
// a dozen files open to its end, so a small buffer each keeps memory for the tables;
// a file of kLargeFile bytes or more gets kLargeChunk, which takes a quarter of the
// reads (each a system call) and still stays in the processor's second-level cache
// while its lines are parsed.
constexpr size_t kChunk = 1 << 16;
constexpr size_t kLargeChunk = 1 << 18;
constexpr off_t kLargeFile = off_t{4} << 20;

// A read at the file offset `at`; on a descriptor that cannot seek (a pipe), the next
// bytes.
ssize_t read_at(int fd, char* p, size_t n, int64_t at) {
  const ssize_t got = ::pread(fd, p, n, static_cast<off_t>(at));
  return got < 0 && errno == ESPIPE ? ::read(fd, p, n) : got;
}
}  // namespace

TextFile::~TextFile() {
  if (fd_ >= 0) ::close(fd_);
}

void TextFile::open_or_create(const std::string& path) {
  name_ = path;
  fd_ = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    input_error(path, 0, std::string("cannot open: ") + std::strerror(errno));
  }
  struct stat sb {};
  const bool large = ::fstat(fd_, &sb) == 0 && sb.st_size >= kLargeFile;
  grow(large ? kLargeChunk : kChunk);
}

void TextFile::grow(size_t size) {
  try {
    buf_.resize(size);
  } catch (const std::bad_alloc&) {
    fail(kExitMemory, " tavrel: not enough memory to read " + name_ + ": line " + std::to_string(lineno_ + 1) +
                          " is longer than " + std::to_string(size / 2 >> 20) + " MB");
  }
}

void TextFile::open_text(std::string name, std::string text) {
  name_ = std::move(name);
  mem_ = true;
  buf_.assign(text.begin(), text.end());
  begin_ = 0;
  end_ = buf_.size();
  at_ = static_cast<int64_t>(end_);
  eof_ = true;
}

void TextFile::rewind() {
  // A pass that read the whole file notes its length: the next pass must find the
  // same (its records were counted and the tables sized by it).
  if (eof_ && !mem_) counted_ = at_;
  if (mem_) {
    lineno_ = 0;
    begin_ = 0;
    return;
  }
  if (::lseek(fd_, 0, SEEK_CUR) < 0) error("cannot rewind");  // a pipe
  go_to(0, 0);
}

void TextFile::go_to(int64_t offset, long lineno) {
  lineno_ = lineno;
  if (mem_) {
    begin_ = static_cast<size_t>(offset);
    return;
  }
  begin_ = end_ = 0;
  at_ = offset;
  eof_ = false;
}

bool TextFile::count_lines(int64_t& lines) {
  rewind();
  LineTally tally;
  if (mem_) {
    tally.add(buf_.data(), end_);
  } else {
    for (;;) {
      const ssize_t got = read_at(fd_, buf_.data(), buf_.size(), at_);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) error(std::string("read failed: ") + std::strerror(errno));
      if (got == 0) {
        eof_ = true;
        break;
      }
      at_ += got;
      tally.add(buf_.data(), static_cast<size_t>(got));
      if (tally.dirty) break;
    }
  }
  rewind();
  if (tally.dirty) return false;
  lines = tally.lines();
  return true;
}

bool TextFile::fill() {
  if (eof_ || mem_) return false;
  if (begin_ > 0) {
    std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buf_.size()) grow(buf_.size() * 2);
  for (;;) {
    ssize_t got = read_at(fd_, buf_.data() + end_, buf_.size() - end_, at_);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error(std::string("read failed: ") + std::strerror(errno));
    if (got == 0) {
      eof_ = true;
      if (counted_ >= 0 && at_ != counted_) {
        error("the file " + std::string(at_ < counted_ ? "shrank" : "grew") + " from " + std::to_string(counted_) +
              " to " + std::to_string(at_) + " bytes between the counting and the reading pass (was it being written?)");
      }
      return false;
    }
    at_ += got;
    end_ += static_cast<size_t>(got);
    return true;
  }
}

bool TextFile::next(std::string_view& line) {
  size_t scanned = begin_;
  for (;;) {
    const void* nl =
        end_ > scanned ? std::memchr(buf_.data() + scanned, '\n', end_ - scanned) : nullptr;
    if (nl != nullptr) {
      size_t pos = static_cast<size_t>(static_cast<const char*>(nl) - buf_.data());
      size_t len = pos - begin_;
      line = std::string_view(buf_.data() + begin_, len);
      begin_ = pos + 1;
      break;
    }
    size_t done = end_ - begin_;
    // The line goes on past what is read: its bytes so far are checked now, so a
    // damaged file of NUL bytes ends the run within one buffer, not once its whole
    // line is held in memory. (A carriage return as the last byte read may be
    // the line's own end.)
    if (end_ > scanned) check_part(std::string_view(buf_.data() + scanned, end_ - scanned));
    if (!fill()) {
      if (begin_ == end_) return false;
      line = std::string_view(buf_.data() + begin_, end_ - begin_);
      begin_ = end_;
      break;
    }
    scanned = begin_ + done;
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  ++lineno_;
  check_line(line);
  return true;
}

void TextFile::check_part(std::string_view part) {
  const bool nul = std::memchr(part.data(), '\0', part.size()) != nullptr;
  const bool cr = part.size() > 1 && std::memchr(part.data(), '\r', part.size() - 1) != nullptr;
  if (!nul && !cr) return;
  ++lineno_;
  check_line(part.substr(0, nul ? part.size() : part.size() - 1));
}

void TextFile::check_line(std::string_view line) const {
  // A NUL byte is never text (a damaged file, or blocks zeroed after a crash); a
  // carriage return inside a line means other line endings, which would silently
  // merge lines into one record.
  if (std::memchr(line.data(), '\0', line.size()) != nullptr) error("NUL byte in the line (a damaged file?)");
  if (std::memchr(line.data(), '\r', line.size()) != nullptr) {
    error("carriage return inside the line (lines must end with a newline)");
  }
}

int64_t TextFile::bytes() const {
  if (mem_) return static_cast<int64_t>(buf_.size());
  struct stat sb {};
  return ::fstat(fd_, &sb) == 0 && S_ISREG(sb.st_mode) ? static_cast<int64_t>(sb.st_size) : -1;
}

void TextFile::error(std::string_view what) const { input_error(name_, lineno_, what); }

}  // namespace tav
