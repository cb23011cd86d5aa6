/*
 * Loads an earlier import's directory and fits a new import to it. read_earlier first checks the
 * directory and the files to copy, then reads ids.tsv, then the segment ranges with hap.Xseg, then
 * hap.list. That order matters, because the catalogues are sized and checked against the ranges.
 * fit_earlier then matches the new segments one to one with those ranges, checks their marker
 * counts, keys and X status, and renumbers each segment's haplotypes through continue_numbering so
 * that earlier allele strings keep their numbers. Every problem throws InputError naming the file,
 * and the line where there is one.
 */
#include "import/earlier.h"

#include <filesystem>

#include "import/errors.h"
#include "import/pedtable.h"

namespace fs = std::filesystem;

namespace timp {

namespace {

// Appended to messages about a missing or malformed file, to say which directory --earlier
// expects.
const char kWhat[] =
    "; --earlier needs the directory an earlier tavrel-import wrote (ids.tsv, segments.txt, hap.list, hap.Xseg, "
    "pedigree.file, hap.found, hap.filled)";

// A missing segments.txt gets its own explanation. Messages from read_lines go to a log that is
// thrown away.
std::vector<std::string> lines_of(const Earlier& e, const std::string& name) {
  const std::string path = e.file(name);
  if (!fs::exists(path)) {
    if (name == "segments.txt") {
      throw InputError(path + ": not found: " + e.dir + " was written by a tavrel-import that did not keep its segments; "
                       "import the earlier data again with this version (with the same --segments or --markers) and give "
                       "that directory to --earlier");
    }
    throw InputError(path + ": not found" + kWhat);
  }
  ImportLog scratch;  // the earlier files are the import's own: nothing to report about their line ends
  return read_lines(path, scratch);
}

// A whole number in `v` between blanks; -1 when there is none.
int64_t number_in(const std::string& v) {
  // x starts at -1, meaning no digit yet, and blanks anywhere are skipped: "  42 " gives 42, " 1
  // 2" gives 12, and "4a" or "" give -1. Once x is past 2^40, any further digit returns -1, so x
  // cannot overflow.
  int64_t x = -1;
  for (char c : v) {
    if (c == ' ') continue;
    if (c < '0' || c > '9' || x > (int64_t{1} << 40)) return -1;
    x = (x < 0 ? 0 : x * 10) + (c - '0');
  }
  return x;
}

int64_t column(const std::string& line, size_t from, size_t width) {
  // A line that ends before `from` gives -1; substr stops at the line's end when the column runs
  // past it.
  return line.size() <= from ? -1 : number_in(line.substr(from, width));
}

void read_ids(Earlier& e) {
  const std::string path = e.file("ids.tsv");
  const auto lines = lines_of(e, "ids.tsv");
  // The first line must be the header, starting with "number" and a tab.
  if (lines.empty() || lines[0].rfind("number\t", 0) != 0) throw InputError(at_line(path, 1) + "not the header of an ids.tsv" + kWhat);
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    const size_t a = l.find('\t'), b = a == std::string::npos ? a : l.find('\t', a + 1);
    // Data line i must carry the number i, so numbers run from 1 without a gap. b == a + 1 is an
    // empty identifier, and b + 1 == size is an empty original ID. The original ID is everything
    // after the second tab.
    if (b == std::string::npos || number_in(l.substr(0, a)) != static_cast<int64_t>(i) || b == a + 1 || b + 1 == l.size()) {
      throw InputError(at_line(path, static_cast<int64_t>(i + 1)) + "expected the number " + std::to_string(i) +
                       ", the identifier and the original ID, separated by tabs");
    }
    e.ident.push_back(l.substr(a + 1, b - a - 1));
    e.orig.push_back(l.substr(b + 1));
    // Two numbers for one original ID would make the mapping from ID to number ambiguous.
    if (!e.number.emplace(e.orig.back(), static_cast<int64_t>(i)).second) {
      throw InputError(at_line(path, static_cast<int64_t>(i + 1)) + "original ID " + e.orig.back() + " a second time");
    }
  }
}

void read_segments(Earlier& e) {
  const std::string path = e.file("segments.txt");
  // Called only for its error message when the file is missing; read_segment_file below reads the
  // file itself.
  lines_of(e, "segments.txt");  // the clear message when it is missing
  ImportLog scratch;
  e.ranges = read_segment_file(path, scratch);
  for (const SegmentRange& r : e.ranges) {
    // continue_numbering and hap.list need each segment's marker count, so a range without one
    // cannot be fitted.
    if (r.markers < 1) throw InputError(at_line(path, r.line) + "no marker count (the fourth field)" + kWhat);
  }
  const auto x = lines_of(e, "hap.Xseg");
  const int64_t first_x = x.size() < 2 ? -1 : number_in(x[1]);
  if (first_x < 1 || first_x > static_cast<int64_t>(e.ranges.size()) + 1) {
    throw InputError(e.file("hap.Xseg") + ": expected the first X-specific segment, 1 to " + std::to_string(e.ranges.size() + 1) +
                     ", on line 2 (" + std::to_string(e.ranges.size()) + " segments in segments.txt)");
  }
  e.first_x = static_cast<int32_t>(first_x);
}

// hap.list in its fixed columns: haplotype number 21-30, segment 37-43, length 52-57,
// the allele digits from column 59.
void read_catalogues(Earlier& e) {
  const std::string path = e.file("hap.list");
  const auto lines = lines_of(e, "hap.list");
  e.cats.resize(e.ranges.size());
  // Starts at the third line, past the two header lines; blank lines are skipped.
  for (size_t i = 2; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.find_first_not_of(' ') == std::string::npos) continue;
    const std::string where = at_line(path, static_cast<int64_t>(i + 1));
    // Offsets are 0-based, so column 21 is offset 20.
    const int64_t hap = column(l, 20, 10), seg = column(l, 36, 7), len = column(l, 51, 6);
    if (hap < 1 || hap > 99999999 || seg < 1 || seg > static_cast<int64_t>(e.ranges.size())) {
      throw InputError(where + "expected a haplotype number and a segment from 1 to " + std::to_string(e.ranges.size()) +
                       " in their columns");
    }
    const SegmentRange& r = e.ranges[static_cast<size_t>(seg - 1)];
    const std::string alleles = l.size() > 58 ? l.substr(58) : "";
    // The length field, the number of digits after column 58 and the segment's marker count must
    // all agree, and only the digits 1 and 2 may appear.
    if (len != r.markers || alleles.size() != static_cast<size_t>(len) || alleles.find_first_not_of("12") != std::string::npos) {
      throw InputError(where + "expected " + std::to_string(r.markers) + " allele digits (1 or 2) for segment " +
                       std::to_string(seg) + ", as segments.txt line " + std::to_string(r.line) + " says");
    }
    EarlierCatalogue& c = e.cats[static_cast<size_t>(seg - 1)];
    // Growing the catalogue to hap can leave empty slots below it; the loop after this one rejects
    // any slot still empty.
    if (c.alleles.size() < static_cast<size_t>(hap)) c.alleles.resize(static_cast<size_t>(hap));
    std::string& slot = c.alleles[static_cast<size_t>(hap - 1)];
    if (!slot.empty()) throw InputError(where + "haplotype " + std::to_string(hap) + " of segment " + std::to_string(seg) + " a second time");
    slot = alleles;
    c.number.emplace(alleles, static_cast<uint32_t>(hap));
  }
  for (size_t s = 0; s < e.cats.size(); ++s) {
    for (size_t h = 0; h < e.cats[s].alleles.size(); ++h) {
      if (e.cats[s].alleles[h].empty()) {
        throw InputError(path + ": segment " + std::to_string(s + 1) + " has no line for haplotype " + std::to_string(h + 1) +
                         " (its numbers must run from 1 without a gap)");
      }
    }
  }
}

// Names a segment in messages, for example "segment 3 of the earlier import (1:100-900,
// DIR/segments.txt:5)".
std::string range_text(const Earlier& e, size_t k) {
  const SegmentRange& r = e.ranges[k];
  return "segment " + std::to_string(k + 1) + " of the earlier import (" + r.chrom + ":" + std::to_string(r.first) + "-" +
         std::to_string(r.last) + ", " + e.file("segments.txt") + ":" + std::to_string(r.line) + ")";
}

}  // namespace

std::string Earlier::file(const std::string& name) const { return (fs::path(dir) / name).string(); }

Earlier read_earlier(const std::string& dir) {
  Earlier e;
  e.dir = dir;
  if (!fs::is_directory(dir)) throw InputError(dir + ": not a directory" + kWhat);
  // Every file to copy is checked before any file is parsed, so a missing one is reported first.
  for (const PriorsCopy& c : kPriorsCopies) {
    if (!fs::exists(e.file(c.from))) throw InputError(e.file(c.from) + ": not found" + kWhat);
  }
  read_ids(e);
  read_segments(e);
  read_catalogues(e);
  return e;
}

void fit_earlier(const Earlier& e, const std::string& vcf, std::vector<NumberedSegment>& segs, std::vector<size_t>& order,
                 int32_t& first_x) {
  // at[k] is the index of the new segment with earlier range k; the value segs.size() means none
  // has been seen yet.
  std::vector<size_t> at(e.ranges.size(), segs.size());
  for (size_t s = 0; s < segs.size(); ++s) {
    const size_t k = static_cast<size_t>(segs[s].range);
    // A second new segment with the same range means that range's markers were split into two
    // segments.
    if (at[k] != segs.size()) {
      throw InputError(vcf + ": the markers of " + range_text(e, k) + " are split (another chromosome's between them)");
    }
    at[k] = s;
  }
  order.clear();
  for (size_t k = 0; k < e.ranges.size(); ++k) {
    if (at[k] == segs.size()) {
      throw InputError(vcf + ": no marker in " + range_text(e, k) + "; --earlier needs the same markers in every segment");
    }
    NumberedSegment& s = segs[at[k]];
    if (s.len != e.ranges[k].markers) {
      throw InputError(vcf + ": " + range_text(e, k) + " holds " + std::to_string(s.len) + " markers here and " +
                       std::to_string(e.ranges[k].markers) + " there; --earlier needs the same markers in every segment");
    }
    // An earlier key of 0 skips this comparison; otherwise the keys must match even when the
    // marker counts do.
    if (e.ranges[k].key != 0 && s.key != e.ranges[k].key) {
      throw InputError(vcf + ": " + range_text(e, k) + " holds as many markers here, from " + std::to_string(s.first) + " to " +
                       std::to_string(s.last) + ", but not the same ones (other positions, REF or ALT); --earlier needs the "
                       "same markers in every segment");
    }
    // Ranges from first_x on were X-specific: with first_x 9, index 8 (segment 9) and above.
    const bool was_x = static_cast<int32_t>(k) + 1 >= e.first_x;
    if (s.xspec != was_x) {
      throw InputError(vcf + ": " + range_text(e, k) + " is " + (s.xspec ? "X-specific" : "autosomal") + " here and " +
                       (was_x ? "X-specific" : "autosomal") + " there (" + e.file("hap.Xseg") +
                       "); give the same --x-chrom and --par as then");
    }
    continue_numbering(s, e.cats[k]);
    // order lists the new segment indexes in earlier segment order.
    order.push_back(at[k]);
  }
  first_x = e.first_x;
}

// Own number r + 1 of `s` maps to an earlier number when the allele string is in the earlier
// catalogue, or else to the next number after the catalogue's end. to[0] stays 0, so an unknown
// haplotype stays 0. Example: the earlier catalogue is "11"=1 and "12"=2, and `s` has 1="12" and
// 2="22". Then to[1]=2, to[2]=3, the alleles become "11","12","22" and the counts become 0, c1,
// c2.
void continue_numbering(NumberedSegment& s, const EarlierCatalogue& old) {
  std::vector<uint32_t> to(s.count.size() + 1, 0);  // [own number] -> number kept or given
  std::vector<uint32_t> count(old.alleles.size(), 0);
  std::vector<std::string> alleles = old.alleles;
  for (size_t r = 0; r < s.count.size(); ++r) {
    const auto it = old.number.find(s.alleles[r]);
    if (it != old.number.end()) {
      to[r + 1] = it->second;
    } else {
      // Moving out of s.alleles leaves an empty string there, but s.alleles is replaced wholesale
      // at the end.
      alleles.push_back(std::move(s.alleles[r]));
      count.push_back(0);
      to[r + 1] = static_cast<uint32_t>(alleles.size());
    }
    // Earlier strings that no sample carries keep count 0.
    count[to[r + 1] - 1] = s.count[r];
  }
  for (uint32_t& h : s.hap) h = to[h];
  s.count = std::move(count);
  s.alleles = std::move(alleles);
}

}  // namespace timp
