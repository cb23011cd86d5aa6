#include "input/foundhalf.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "input/freeform.h"
#include "input/lookup.h"

namespace tav {

namespace {

// Bytes looked at for the line starts after the middle mark.
constexpr size_t kLook = size_t{1} << 16;

// Offsets of the first two line starts after byte `from`, within kLook bytes; false
// when there are not two.
bool two_line_starts(int fd, int64_t from, int64_t& first, int64_t& second) {
  std::vector<char> buf;
  try {
    buf.resize(kLook);
  } catch (const std::bad_alloc&) {
    return false;
  }
  ssize_t got = -1;
  do {
    got = ::pread(fd, buf.data(), buf.size(), static_cast<off_t>(from));
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return false;
  const std::string_view text(buf.data(), static_cast<size_t>(got));
  const size_t a = text.find('\n');
  if (a == std::string_view::npos) return false;
  const size_t c = text.find('\n', a + 1);
  if (c == std::string_view::npos) return false;
  first = from + static_cast<int64_t>(a) + 1;
  second = from + static_cast<int64_t>(c) + 1;
  return true;
}

}  // namespace

#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
__attribute__((target_clones("avx2", "default")))
#endif
#endif
bool copy_narrow(const int32_t* from, int32_t n, int16_t* to) {
  // The smallest and largest number come from one branch-free pass that the
  // compiler vectorises.
  int32_t lo = 0, hi = 0;
  for (int32_t s = 0; s < n; ++s) {
    lo = std::min(lo, from[s]);
    hi = std::max(hi, from[s]);
  }
  if (!fits16(lo) || !fits16(hi)) return false;
  for (int32_t s = 0; s < n; ++s) to[s] = static_cast<int16_t>(from[s]);
  return true;
}

void FoundHalf::start(Store& st, const TextFile& f, LineMark mid, long start_lines, int32_t echo_lines) {
  if (!st.narrow || mid.offset <= 0 || f.fd() < 0) return;
  int64_t first = 0, second = 0;
  if (!two_line_starts(f.fd(), mid.offset, first, second)) return;
  // Every line before the half, from the start lines on, one record; the half
  // starts with a pair (so each index is written by one reader).
  long before = static_cast<long>(mid.newlines) + 1;
  int64_t at = first;
  if ((before - start_lines) % 2 != 0) {
    ++before;
    at = second;
  }
  const long c0 = before - start_lines;
  if (c0 < echo_lines || c0 < 2 || c0 >= INT32_MAX / 2) return;
  if (!part_.open_copy(f, at, before)) return;
  st_ = &st;
  c0_ = static_cast<int32_t>(c0);
  gfirst_ = c0_ / 2 + 1;
  glast_ = gfirst_ - 1;
  end_ = at;
  endline_ = before;
  split_ = at;
  if (!helper_.start([this] {
        try {
          parse();
        } catch (const HeldEnd&) {
          throw;  // a damaged line: the main reader reports it when it gets there
        } catch (...) {  // no memory for its notes: the main reader goes on from here
        }
      })) {
    split_ = -1;
  }
}

void FoundHalf::parse() {
  Store& st = *st_;
  std::vector<int32_t> nums(static_cast<size_t>(std::max(st.listsegs, 1)));
  int32_t c = c0_;
  std::string_view line;
  int32_t head[4];
  for (;;) {
    end_ = part_.offset();
    endline_ = part_.lineno();
    if (stop_.load(std::memory_order_relaxed) || c >= INT32_MAX - 2) return;
    if (!part_.next(line)) return;
    if (!read_plain_record(line, head, 4, nums.data(), st.listsegs)) return;
    const int32_t pnt = head[1], n = head[3];
    if (pnt != 1 && pnt != 2) return;
    const int32_t row = find_row(st, head[0]);
    if (row == 0) return;
    const int32_t g = (c + 1) / 2 + (c + 1) % 2;
    if (g > st.gcap) return;
    if (!copy_narrow(nums.data(), n, st.hap16.data() + st.hapat(g, pnt))) return;
    glast_ = g;
    lines_.push_back({head[0], pnt, n, row});
    ++c;
  }
}

const std::vector<FoundHalf::Line>& FoundHalf::join(int64_t& offset, long& lineno) {
  // What it held (a damaged line's failure) is dropped: the main reader meets that
  // line next and reports it there.
  helper_.wait();
  offset = end_;
  lineno = endline_;
  split_ = -1;
  return lines_;
}

void FoundHalf::cancel() {
  if (!running()) return;
  stop_.store(true, std::memory_order_relaxed);
  helper_.wait();
  split_ = -1;
  if (glast_ >= gfirst_) {
    std::fill(st_->hap16.data() + st_->hapat(gfirst_, 1), st_->hap16.data() + st_->hapat(glast_ + 1, 1), int16_t{0});
  }
  lines_.clear();
}

}  // namespace tav
