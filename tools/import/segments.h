// Cutting the marker stream into segments: consecutive markers of one chromosome,
// either a fixed count each or the ranges of a segment file; a segment never crosses
// a chromosome or the border between the X's pseudo-autosomal and X-specific parts.
// Segments are numbered as they are finished, so only the open one is held.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "import/chroms.h"
#include "import/log.h"
#include "import/numbering.h"
#include "import/vcfread.h"

namespace timp {

struct SegmentRange {
  std::string chrom;
  int64_t first = 0, last = 0;  // positions, inclusive
  int32_t line = 0;             // line in the segment file
  int32_t markers = 0;          // optional fourth field: the markers it held when written
  uint64_t key = 0;             // optional fifth: their fingerprint (16 hex digits), 0 when not given
};

// Reads a segment file: one segment a line, chromosome, first and last position
// (blanks, tabs or commas between), and optionally the number of markers it holds
// and their fingerprint (as segments.txt gives them); '#' starts a comment. Throws InputError for a line that does not read or for
// overlapping segments.
std::vector<SegmentRange> read_segment_file(const std::string& path, ImportLog& log);

// The fingerprint of a segment's markers: FNV-1a over each marker's position and two
// bases, so that two imports can tell whether a segment holds the same markers.
inline uint64_t marker_key(uint64_t key, int64_t pos, char ref, char alt) {
  constexpr uint64_t kPrime = 0x100000001b3ULL;
  const uint64_t p = static_cast<uint64_t>(pos);
  for (int i = 0; i < 8; ++i) key = (key ^ ((p >> (8 * i)) & 0xffU)) * kPrime;
  key = (key ^ static_cast<unsigned char>(ref)) * kPrime;
  return (key ^ static_cast<unsigned char>(alt)) * kPrime;
}
inline constexpr uint64_t kMarkerKeyStart = 0xcbf29ce484222325ULL;

class Segmenter {
 public:
  // `per_segment` markers a segment, or the segments of `ranges` when it is not empty.
  Segmenter(const std::string& vcf, int32_t per_segment, std::vector<SegmentRange> ranges, const ChromRules& chroms,
            std::vector<int32_t> used, ImportLog& log);

  // Takes a SNP site of `vr` (its codes are swapped out of `s`); sites must come
  // sorted by position within a chromosome, each chromosome in one stretch. Throws
  // InputError for unsorted input.
  void add(VcfSite& s, const VcfReader& vr);
  // Finishes the open segment; after it, segments() holds all of them.
  void finish();

  const std::vector<NumberedSegment>& segments() const { return done_; }
  std::vector<NumberedSegment> take_segments() { return std::move(done_); }
  const UnknownTally& tally() const { return tally_; }
  int64_t markers() const { return markers_; }

 private:
  void close();
  int32_t range_of(const std::string& chrom, int64_t pos) const;

  std::string vcf_;
  int32_t per_segment_;
  std::vector<SegmentRange> ranges_;
  std::map<std::string, std::vector<int32_t>> by_chrom_;  // range indexes, by first position
  std::vector<uint8_t> range_used_;
  ChromRules chroms_;
  std::vector<int32_t> used_;
  ImportLog& log_;

  std::map<std::string, int32_t> chrom_no_;  // chromosome -> number, from 1
  std::string last_chrom_;
  int64_t last_pos_ = 0;
  std::map<std::string, bool> finished_chrom_;

  bool open_ = false;
  std::string cur_chrom_;
  bool cur_x_ = false;
  int32_t cur_range_ = -1;
  int64_t cur_first_ = 0, cur_last_ = 0;
  uint64_t cur_key_ = 0;
  std::vector<std::vector<uint8_t>> cols_;  // codes of the open segment's markers
  size_t ncols_ = 0;

  std::vector<NumberedSegment> done_;
  UnknownTally tally_;
  int64_t markers_ = 0, outside_ = 0;
};

}  // namespace timp
