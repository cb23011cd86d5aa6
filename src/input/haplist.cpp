// Haplotype list (catalogue) and hap.Xseg. The list is read twice: the first pass
// finds the table sizes from the lines of the selected blocks, the second stores
// every line after the skip point. Layout of a list line (fixed columns):
//   1-10 frequency, 11-20 total frequency (5 implied decimals each), 21-30 hap#,
//   31-33 chromosome, 34-36 block, 37-43 segment, 44-51 locus, 52-57 length,
//   58 skipped, 59 on: one allele digit per column, `length` of them.
#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

#include "input/fixedcol.h"
#include "input/freeform.h"
#include "input/hapinput.h"
#include "base/tablesize.h"
#include "text/console.h"
#include "base/fail.h"

namespace tav {

namespace {

constexpr int kMaxAlleles = 9999;
constexpr int kEchoLines = 10;
constexpr int kEchoDigits = 50;
constexpr int kAlleleCol = 59;
constexpr const char* kTooManyLines = "more than 2147483647 lines";

struct ListLine {
  float freq = 0.0f, totfreq = 0.0f;
  int32_t hapno = 0, chrom = 0, block = 0, segment = 0, locus = 0, length = 0;
};

int32_t int_field(TextFile& f, std::string_view line, int c1, int c2, const char* what) {
  int32_t v = 0;
  if (!fixed_int(line, c1, c2, v)) f.error(std::string(what) + " (columns " + std::to_string(c1) + "-" +
                                           std::to_string(c2) + ") is not a number");
  return v;
}

float real_field(TextFile& f, std::string_view line, int c1, int c2, const char* what) {
  float v = 0.0f;
  if (!fixed_real(line, c1, c2, 5, v)) f.error(std::string(what) + " (columns " + std::to_string(c1) + "-" +
                                               std::to_string(c2) + ") is not a number");
  return v;
}

// The first five fields (up to the block number).
void read_head(TextFile& f, std::string_view line, ListLine& l) {
  l.freq = real_field(f, line, 1, 10, "frequency");
  l.totfreq = real_field(f, line, 11, 20, "total frequency");
  l.hapno = int_field(f, line, 21, 30, "haplotype number");
  l.chrom = int_field(f, line, 31, 33, "chromosome");
  l.block = int_field(f, line, 34, 36, "block number");
}

// All eight numeric fields.
void read_fields(TextFile& f, std::string_view line, ListLine& l) {
  read_head(f, line, l);
  l.segment = int_field(f, line, 37, 43, "segment");
  l.locus = int_field(f, line, 44, 51, "locus");
  l.length = int_field(f, line, 52, 57, "length");
}

// A line of blanks only: it holds no haplotype and is passed over (a hand-edited
// list often ends with one).
bool blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// Line 1 (the block selector) and line 2; false when the file ends first.
bool read_start(TextFile& f, int32_t& hapsel) {
  const FreeField sel = FreeField::integer(&hapsel);
  return read_record(f, &sel, 1) && f.skip();
}

// The lines of the selected blocks and their allele digits: at least what the second
// pass stores, so the catalogue is created once at that size.
struct ListSize {
  uint64_t lines = 0, digits = 0;
};

ListSize first_pass(Store& st, TextFile& f) {
  st.maxhap = st.maxlen = st.segs = 0;
  ListSize size;
  int32_t hapsel = 0;
  if (!read_start(f, hapsel)) return size;
  std::string_view line;
  ListLine l;
  while (f.next(line)) {
    if (blank(line)) continue;
    read_fields(f, line, l);
    if (l.block < hapsel) continue;
    st.maxhap = std::max(st.maxhap, l.hapno);
    st.maxlen = std::max(st.maxlen, l.length);
    st.segs = std::max(st.segs, l.segment);
    ++size.lines;
    size.digits += static_cast<uint64_t>(std::clamp(l.length, 0, kMaxAlleles));
  }
  return size;
}

void create_catalogue(Store& st, const ListSize& size) {
  st.listsegs = st.segs;
  TablePlan plan("haplotype list (" + std::to_string(st.listsegs) + " segments)");
  const size_t n = plan.add(static_cast<uint64_t>(st.listsegs) + 1, 1, sizeof(int32_t));  // locus
  plan.add(static_cast<uint64_t>(st.listsegs) + 1, 1, sizeof(int32_t));                   // seglen
  plan.claim();
  try {
    st.locus.assign(n, 0);
    st.seglen.assign(n, 0);
  } catch (const std::bad_alloc&) {
    out_of_memory("haplotype list");
  }
  st.catalogue.clear();
  st.allelepool.clear();
  try {
    st.catalogue.reserve(size.lines);
    st.allelepool.reserve(size.digits);
  } catch (const std::bad_alloc&) {
    out_of_memory("haplotype list");
  }
}

void read_xseg(Store& st, TextFile& f) {
  const FreeField fx = FreeField::integer(&st.xseg);
  if (!f.skip() || !read_record(f, &fx, 1)) {
    input_error(f.name(), 0, "the first X-specific segment is missing (it belongs on line 2)");
  }
  st.xsegline = static_cast<int32_t>(f.lineno());
  // The search forms xseg - 1; the one value for which that does not exist goes.
  if (st.xseg == INT32_MIN) f.error("the first X-specific segment is out of range");
}

// Checks a line against the sizes of the first pass before anything is stored.
void check_line(const Store& st, TextFile& f, const ListLine& l) {
  auto range = [&f](const char* what, int32_t v, int32_t hi) {
    f.error(std::string(what) + " " + std::to_string(v) + " is outside 1.." + std::to_string(hi) +
            " (the sizes found in the selected blocks)");
  };
  if (l.hapno < 1 || l.hapno > st.maxhap) range("haplotype number", l.hapno, st.maxhap);
  if (l.segment < 1 || l.segment > st.listsegs) range("segment", l.segment, st.listsegs);
  if (l.length < 0) f.error("length " + std::to_string(l.length) + " is negative");
  if (l.length > kMaxAlleles) f.error("length " + std::to_string(l.length) + " is above 9999");
  if (l.length > st.maxlen) {
    f.error("length " + std::to_string(l.length) + " is above " + std::to_string(st.maxlen) +
            " (the greatest length found in the selected blocks)");
  }
}

// Appends the line and its allele digits (a blank column reads 0) to the catalogue.
const CatLine& store_line(Store& st, TextFile& f, std::string_view line, const ListLine& l) {
  const int32_t n = l.length;
  const std::string_view cols = columns(line, kAlleleCol, kAlleleCol + n - 1);
  const size_t at = st.allelepool.size();
  try {
    st.allelepool.resize(at + static_cast<size_t>(n), 0);
    st.catalogue.push_back(CatLine{l.segment, l.hapno, n, l.freq, at});
  } catch (const std::bad_alloc&) {
    out_of_memory("haplotype list");
  }
  int8_t* out = st.allelepool.data() + at;
  for (size_t i = 0; i < cols.size(); ++i) {
    const char c = cols[i];
    if (c >= '0' && c <= '9') {
      out[i] = static_cast<int8_t>(c - '0');
    } else if (c != ' ' && c != '\t') {
      f.error("allele digit in column " + std::to_string(kAlleleCol + static_cast<int>(i)) +
              " is not a number");
    }
  }
  return st.catalogue.back();
}

// Sorts the catalogue by segment and hap#; of several lines for one haplotype the
// last one read stays, as if each had overwritten the one before.
void finish_catalogue(Store& st) {
  auto& cat = st.catalogue;
  auto before = [](const CatLine& a, const CatLine& b) {
    return a.segment != b.segment ? a.segment < b.segment : a.hapno < b.hapno;
  };
  if (!std::is_sorted(cat.begin(), cat.end(), before)) std::stable_sort(cat.begin(), cat.end(), before);
  size_t kept = 0;
  for (size_t i = 0; i < cat.size(); ++i) {
    const bool last = i + 1 == cat.size() || cat[i + 1].segment != cat[i].segment ||
                      cat[i + 1].hapno != cat[i].hapno;
    if (last) cat[kept++] = cat[i];
  }
  cat.resize(kept);
}

// The line as read, then up to 50 of its allele digits.
void echo_line(const Store& st, const ListLine& l, const CatLine& c) {
  std::string s;
  put_realf(s, l.freq, 10, 5);
  put_realf(s, l.totfreq, 10, 5);
  put_int(s, l.hapno, 10);
  put_int(s, l.chrom, 3);
  put_int(s, l.block, 3);
  put_int(s, l.segment, 7);
  put_int(s, st.locus[static_cast<size_t>(l.segment)], 8);
  const int32_t len = st.seglen[static_cast<size_t>(l.segment)];
  put_int(s, len, 6);
  s.push_back(' ');
  const int32_t shown = std::min(c.length, kEchoDigits);
  for (int32_t i = 0; i < shown; ++i) {
    s.push_back(static_cast<char>('0' + st.allelepool[c.at + static_cast<size_t>(i)]));
  }
  say(s);
}

// Second pass; returns the count for the closing line.
int32_t second_pass(Store& st, TextFile& f) {
  f.rewind();
  int32_t hapsel = 0;
  if (!read_start(f, hapsel)) return 0;
  std::string_view line;
  ListLine l;
  if (hapsel >= 2) {
    // Everything up to and including the first line of the selected block goes.
    int32_t tries = 0;
    for (;;) {
      if (tries == INT32_MAX) f.error(kTooManyLines);
      ++tries;
      if (!f.next(line)) return tries;
      read_head(f, line, l);
      if (l.block == hapsel) break;
    }
  }
  int32_t count = 0;
  while (f.next(line)) {
    if (blank(line)) continue;
    if (count == INT32_MAX) f.error(kTooManyLines);
    read_fields(f, line, l);
    check_line(st, f, l);
    const size_t s = static_cast<size_t>(l.segment);
    st.locus[s] = l.locus;
    st.seglen[s] = l.length;
    const CatLine& c = store_line(st, f, line, l);
    ++count;
    if (count <= kEchoLines) echo_line(st, l, c);
  }
  return count;
}

}  // namespace

void read_haplist(Store& st, TextFile& list, TextFile& xsegfile) {
  const ListSize size = first_pass(st, list);
  say_empty();
  say(FreeLine().text("maxhap maxlen segs = ").num(st.maxhap).num(st.maxlen).num(st.segs));
  create_catalogue(st, size);
  read_xseg(st, xsegfile);
  say_empty();
  say(FreeLine().text("X-specific chromosome segments start at ").num(st.xseg));
  say_empty();
  say_text(" hapfreq  totfreq        hap# chro segment locus length");
  const int32_t count = second_pass(st, list);
  finish_catalogue(st);
  say(FreeLine().num(count).text(" records read from hap.list/hap.listpriors"));
}

}  // namespace tav
