/*
 * Reads segment files and cuts a sorted VCF marker stream into segments. read_segment_file gives
 * non-overlapping ranges, which Segmenter indexes by chromosome. add takes sites one at a time,
 * opening a segment at the first fitting site and calling close when a chromosome, a range, an X
 * part or the count limit ends it. close numbers the finished segment and stores it. finish must
 * come last, to close the open segment and log the counts.
 */
#include "import/segments.h"

#include <algorithm>

#include "import/errors.h"
#include "import/pedtable.h"

namespace timp {

namespace {

bool read_pos(const std::string& v, int64_t& x) {
  if (v.empty()) return false;
  x = 0;
  for (char c : v) {
    // Digits only, no sign; stops once x passes 2^40, so x * 10 stays within int64.
    if (c < '0' || c > '9' || x > (int64_t{1} << 40)) return false;
    x = x * 10 + (c - '0');
  }
  return true;
}

}  // namespace

std::vector<SegmentRange> read_segment_file(const std::string& path, ImportLog& log) {
  std::vector<SegmentRange> out;
  const auto lines = read_lines(path, log);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Text from '#' on is dropped, and commas become blanks, so both separators split alike.
    std::string l = lines[i].substr(0, lines[i].find('#'));
    std::replace(l.begin(), l.end(), ',', ' ');
    const auto f = split_fields(l, ' ');
    if (f.empty()) continue;
    SegmentRange r;
    r.line = static_cast<int32_t>(i + 1);
    r.chrom = f[0];
    if (f.size() < 3 || !read_pos(f[1], r.first) || !read_pos(f[2], r.last) || r.first > r.last) {
      throw InputError(at_line(path, r.line) + "expected chromosome, first position and last position (first <= last)");
    }
    int64_t m = 0;
    // A missing, unreadable or over-9999 marker count leaves markers at 0.
    if (f.size() >= 4 && read_pos(f[3], m) && m <= 9999) r.markers = static_cast<int32_t>(m);
    // Only exactly 16 lowercase hex digits are read; anything else leaves key at 0.
    if (f.size() >= 5 && f[4].size() == 16 && f[4].find_first_not_of("0123456789abcdef") == std::string::npos) {
      r.key = std::stoull(f[4], nullptr, 16);
    }
    out.push_back(r);
  }
  // Sorting indexes keeps `out` in file order while sorted neighbours are compared.
  std::vector<size_t> idx(out.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
  std::sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
    return out[a].chrom != out[b].chrom ? out[a].chrom < out[b].chrom : out[a].first < out[b].first;
  });
  for (size_t k = 1; k < idx.size(); ++k) {
    const SegmentRange& a = out[idx[k - 1]];
    const SegmentRange& b = out[idx[k]];
    // After the sort, each range need only be checked against the one before it. Ranges sharing
    // one position overlap: 1-100 and 100-200 are rejected.
    if (a.chrom == b.chrom && b.first <= a.last) {
      throw InputError(at_line(path, b.line) + "segment overlaps the one on line " + std::to_string(a.line));
    }
  }
  // Checked after reading, so a file holding only comments is rejected.
  if (out.empty()) throw InputError(path + ": no segments");
  return out;
}

Segmenter::Segmenter(const std::string& vcf, int32_t per_segment, std::vector<SegmentRange> ranges,
                     const ChromRules& chroms, std::vector<int32_t> used, ImportLog& log)
    : vcf_(vcf), per_segment_(per_segment), ranges_(std::move(ranges)), chroms_(chroms), used_(std::move(used)), log_(log) {
  // Indexes into ranges_ for each chromosome, sorted by first position for the binary search in
  // range_of.
  for (size_t i = 0; i < ranges_.size(); ++i) by_chrom_[ranges_[i].chrom].push_back(static_cast<int32_t>(i));
  for (auto& [c, v] : by_chrom_) {
    std::sort(v.begin(), v.end(), [&](int32_t a, int32_t b) { return ranges_[static_cast<size_t>(a)].first < ranges_[static_cast<size_t>(b)].first; });
  }
  range_used_.assign(ranges_.size(), 0);
  tally_.resize(used_.size());
}

int32_t Segmenter::range_of(const std::string& chrom, int64_t pos) const {
  const auto it = by_chrom_.find(chrom);
  if (it == by_chrom_.end()) return -1;
  const auto& v = it->second;
  // Finds the first range starting after pos; with no overlaps, only the one before it can hold
  // pos. Example: ranges 100-200 and 300-400 with pos 250 pick 100-200, which ends before 250, so
  // -1.
  auto p = std::upper_bound(v.begin(), v.end(), pos, [&](int64_t x, int32_t r) { return x < ranges_[static_cast<size_t>(r)].first; });
  if (p == v.begin()) return -1;
  const int32_t r = *(p - 1);
  return pos <= ranges_[static_cast<size_t>(r)].last ? r : -1;
}

void Segmenter::add(VcfSite& s, const VcfReader& vr) {
  if (s.chrom != last_chrom_) {
    // A chromosome seen and left earlier is rejected.
    if (finished_chrom_.count(s.chrom) != 0) {
      throw InputError(vcf_ + ": " + vr.where(s.number) + ": chromosome " + s.chrom + " comes again after " + last_chrom_ +
                       "; sort the file by chromosome and position");
    }
    if (!last_chrom_.empty()) finished_chrom_[last_chrom_] = true;
    close();
    last_chrom_ = s.chrom;
  } else if (s.pos < last_pos_) {
    throw InputError(vcf_ + ": " + vr.where(s.number) + ": position " + std::to_string(s.pos) + " on " + s.chrom + " comes after " +
                     std::to_string(last_pos_) + "; sort the file by chromosome and position");
  }
  last_pos_ = s.pos;
  const bool x = chroms_.x_specific(s.chrom, s.pos);
  if (ranges_.empty()) {
    // Fixed-count mode: a switch between X-specific and other positions, or a full segment, closes
    // it.
    if (open_ && (x != cur_x_ || static_cast<int32_t>(ncols_) == per_segment_)) close();
  } else {
    const int32_t r = range_of(s.chrom, s.pos);
    // Range mode: the segment closes when the range changes, and a marker outside every range is
    // counted and dropped.
    if (open_ && r != cur_range_) close();
    if (r < 0) {
      ++outside_;
      return;
    }
    cur_range_ = r;
    range_used_[static_cast<size_t>(r)] = 1;
  }
  if (!open_) {
    open_ = true;
    cur_chrom_ = s.chrom;
    cur_x_ = x;
    cur_first_ = s.pos;
    // The fingerprint restarts with each segment.
    cur_key_ = kMarkerKeyStart;
    ncols_ = 0;
  }
  cur_last_ = s.pos;
  cur_key_ = marker_key(cur_key_, s.pos, s.ref, s.alt);
  if (cols_.size() <= ncols_) cols_.resize(ncols_ + 1);
  // The swap hands the column's old buffer back to the site, so buffers are reused from segment to
  // segment.
  cols_[ncols_++].swap(s.gt);
  ++markers_;
}

void Segmenter::close() {
  if (!open_) return;
  open_ = false;
  std::vector<const uint8_t*> cols(ncols_);
  for (size_t m = 0; m < ncols_; ++m) cols[m] = cols_[m].data();
  NumberedSegment seg;
  // size() + 1 is evaluated before the emplace, so chromosomes are numbered 1, 2, ... in the order
  // their first segment closes; one seen before keeps its number.
  seg.chrom = chrom_no_.emplace(cur_chrom_, static_cast<int32_t>(chrom_no_.size()) + 1).first->second;
  seg.xspec = cur_x_;
  seg.chrom_name = cur_chrom_;
  seg.first = cur_first_;
  seg.last = cur_last_;
  seg.range = cur_range_;
  seg.key = cur_key_;
  number_segment(cols, used_, seg, tally_);
  done_.push_back(std::move(seg));
  ncols_ = 0;
  // In fixed-count mode cur_range_ is never set, so segments keep -1.
  cur_range_ = -1;
}

void Segmenter::finish() {
  close();
  log_.add_count("markers outside the segment file's segments passed over", outside_, "");
  for (size_t i = 0; i < ranges_.size(); ++i) {
    // Each range that no marker fell into is logged on its own.
    if (range_used_[i] == 0) {
      log_.add("segments of the segment file without markers (left out)",
               "line " + std::to_string(ranges_[i].line) + ": " + ranges_[i].chrom + " " + std::to_string(ranges_[i].first) + "-" + std::to_string(ranges_[i].last));
    }
  }
}

}  // namespace timp
