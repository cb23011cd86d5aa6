#include "input/foundahead.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <vector>

#include "base/isa.h"
#include "input/freeform.h"
#include "input/lookup.h"

namespace tav {

namespace {

// Bytes looked at for the line starts after a mark.
constexpr size_t kLook = size_t{1} << 16;

// The claims word of FoundAhead: the last piece the main reader has and the lowest
// one the helper has.
uint64_t pack(int mine, int low) {
  return static_cast<uint64_t>(static_cast<uint32_t>(mine + 1)) << 32 | static_cast<uint32_t>(low);
}
int mine_of(uint64_t s) { return static_cast<int>(s >> 32) - 1; }
int low_of(uint64_t s) { return static_cast<int>(static_cast<uint32_t>(s)); }

// Offsets of the first two line starts after byte `from`, within the bytes `buf`
// holds room for; false when there are not two.
bool two_line_starts(int fd, int64_t from, std::vector<char>& buf, int64_t& first, int64_t& second) {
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

TAV_CLONES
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

void FoundAhead::start(Store& st, const TextFile& f, const std::vector<LineMark>& marks, long start_lines,
                       int32_t echo_lines) {
  if (!st.narrow || marks.empty() || f.fd() < 0) return;
  std::vector<char> buf;
  try {
    buf.resize(kLook);
  } catch (const std::bad_alloc&) {
    return;
  }
  int np = 0;
  for (const LineMark& m : marks) {
    int64_t first = 0, second = 0;
    if (np == kPieces || !two_line_starts(f.fd(), m.offset, buf, first, second)) continue;
    // Every line before the piece, from the start lines on, one record; a piece
    // starts with a pair (so each index is written by one reader).
    long before = static_cast<long>(m.newlines) + 1;
    int64_t at = first;
    if ((before - start_lines) % 2 != 0) {
      ++before;
      at = second;
    }
    const long c0 = before - start_lines;
    if (c0 < echo_lines || c0 < 2 || c0 >= INT32_MAX / 2) continue;
    if (np > 0 && (at <= pieces_[np - 1].from || c0 <= pieces_[np - 1].c0)) continue;
    Piece& p = pieces_[static_cast<size_t>(np++)];
    p.from = p.end = at;
    p.fromline = p.endline = before;
    p.c0 = static_cast<int32_t>(c0);
  }
  if (np == 0 || !part_.open_copy(f, pieces_[0].from, pieces_[0].fromline)) return;
  st_ = &st;
  np_ = np;
  next_ = 0;
  claims_.store(pack(-1, np), std::memory_order_relaxed);
  if (!helper_.start([this] { run(); })) np_ = 0;
}

void FoundAhead::run() {
  std::vector<int32_t> nums;
  try {
    nums.resize(static_cast<size_t>(std::max(st_->listsegs, 1)));
  } catch (const std::bad_alloc&) {
    return;  // the main reader reads every piece itself
  }
  for (;;) {
    // Claims the piece below the lowest one it has, unless the main reader has it.
    uint64_t s = claims_.load(std::memory_order_acquire);
    int j = 0;
    do {
      j = low_of(s) - 1;
      if (j <= mine_of(s) || stop_.load(std::memory_order_relaxed)) return;
    } while (!claims_.compare_exchange_weak(s, pack(mine_of(s), j), std::memory_order_acq_rel));
    Piece& p = pieces_[static_cast<size_t>(j)];
    const int64_t to = j + 1 < np_ ? pieces_[static_cast<size_t>(j) + 1].from : std::numeric_limits<int64_t>::max();
    bool go_on = true;
    try {
      parse(p, to, nums);
    } catch (...) {  // a damaged line, or no memory for its notes: the main reader
      go_on = false;  // goes on from there, and reads the pieces below itself
    }
    p.done.store(true, std::memory_order_release);
    p.done.notify_one();
    if (!go_on) return;
  }
}

void FoundAhead::parse(Piece& p, int64_t to, std::vector<int32_t>& nums) {
  Store& st = *st_;
  part_.go_to(p.from, p.fromline);
  int32_t c = p.c0;
  std::string_view line;
  int32_t head[4];
  for (;;) {
    p.end = part_.offset();
    p.endline = part_.lineno();
    if (p.end >= to || stop_.load(std::memory_order_relaxed) || c >= INT32_MAX - 2) return;
    if (!part_.next(line)) return;
    if (!read_plain_record(line, head, 4, nums.data(), st.listsegs)) return;
    const int32_t pnt = head[1], n = head[3];
    if (pnt != 1 && pnt != 2) return;
    const int32_t row = find_row(st, head[0]);
    if (row == 0) return;
    const int32_t g = (c + 1) / 2 + (c + 1) % 2;
    if (g > st.gcap) return;
    if (!copy_narrow(nums.data(), n, st.hap16.data() + st.hapat(g, pnt))) return;
    p.glast = g;
    ++c;
    p.lines.push_back({head[0], pnt, n, row, c % 2 == 0 ? homozygous(st, g, n) : -1});
  }
}

const FoundAhead::Piece* FoundAhead::arrive(int32_t c, int64_t offset) {
  Piece& p = pieces_[static_cast<size_t>(next_)];
  if (offset != p.from || c != p.c0) {
    cancel();
    return nullptr;
  }
  uint64_t s = claims_.load(std::memory_order_acquire);
  while (next_ < low_of(s)) {
    // Not begun by the helper: the main reader's now.
    if (claims_.compare_exchange_weak(s, pack(next_, low_of(s)), std::memory_order_acq_rel)) {
      ++next_;
      return nullptr;
    }
  }
  p.done.wait(false, std::memory_order_acquire);
  ++next_;
  return &p;
}

void FoundAhead::cancel() {
  if (np_ == 0) return;
  stop_.store(true, std::memory_order_relaxed);
  helper_.wait();
  // The helper's pieces the main reader has not taken.
  for (int j = std::max(next_, low_of(claims_.load(std::memory_order_acquire))); j < np_; ++j) {
    const Piece& p = pieces_[static_cast<size_t>(j)];
    const int32_t gfirst = p.c0 / 2 + 1;
    if (p.glast >= gfirst) {
      std::fill(st_->hap16.data() + st_->hapat(gfirst, 1), st_->hap16.data() + st_->hapat(p.glast + 1, 1),
                int16_t{0});
    }
  }
  np_ = 0;
}

}  // namespace tav
