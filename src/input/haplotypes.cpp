// Animal haplotypes: hap.found and, in a rerun, hap.foundpriors. Each pair of
// haplotype lines is one genotyped index (lines 1-2 index 1, lines 3-4 index 2, the
// priors file's lines counted after hap.found's). A counting pass over both files
// sizes the per-index tables by the lines actually present.
//
// Record of a haplotype line (free form): animal, pnt (1 or 2), block, n, then n
// haplotype numbers for segments 1..n. A record may run over several lines, so the
// line count of the files is an upper bound of the records, which sizes the tables.
//
// The numbers go to the 16-bit table while they fit (Store::narrow); the first that
// does not moves the table to 32 bits. The reference scans keep 32 bits throughout.

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "input/freeform.h"
#include "input/hapinput.h"
#include "input/lookup.h"
#include "base/tablesize.h"
#include "text/console.h"
#include "base/fail.h"
#include "base/isa.h"

namespace tav {

namespace {

constexpr int kEchoLines = 10;
constexpr int kEchoValues = 5;
constexpr int32_t kMaxLines = INT32_MAX - 1;

// The line's numbers into a 16-bit run when every one fits; false (nothing copied)
// otherwise.
TAV_CLONES bool copy_narrow(const int32_t* from, int32_t n, int16_t* to) {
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

struct HapHead {
  int32_t anim = 0, pnt = 0, block = 0, n = 0;
};

// Selector line, title line, then every line up to and including the first whose
// block number equals the selector. False when the file has no haplotype lines.
bool skip_start(TextFile& f) {
  int32_t sel = 0;
  const FreeField selector = FreeField::integer(&sel);
  if (!read_record(f, &selector, 1) || !f.skip()) return false;
  int32_t anim = 0, pnt = 0, block = 0;
  const FreeField fields[3] = {FreeField::integer(&anim), FreeField::integer(&pnt), FreeField::integer(&block)};
  for (;;) {
    if (!read_record(f, fields, 3)) return false;
    if (block == sel) return true;
  }
}

// One haplotype record; its numbers go to hapvec[0..n-1]. n must lie in 0..cap.
// False at end of file.
bool read_hapline(TextFile& f, HapHead& h, int32_t* hapvec, int32_t cap) {
  FreeRecord rec(f);
  int32_t head[4];
  switch (rec.start_counted(head, 4, hapvec, cap)) {
    case FreeRecord::kEnd:
      return false;
    case FreeRecord::kWhole:
      h = {head[0], head[1], head[2], head[3]};
      return true;
    case FreeRecord::kParts:
      break;
  }
  const FreeField fields[4] = {FreeField::integer(&h.anim), FreeField::integer(&h.pnt),
                               FreeField::integer(&h.block), FreeField::integer(&h.n)};
  if (!rec.take(fields, 4)) return false;
  if (h.n < 0) f.error("segment count " + std::to_string(h.n) + " is negative");
  if (h.n > cap) {
    f.error("the line carries " + std::to_string(h.n) + " haplotype numbers, more than the " +
            std::to_string(cap) + " segments of the haplotype list");
  }
  if (!rec.take_ints(hapvec, h.n)) return false;
  rec.end();
  return true;
}

// Lines of one file, added to `lines` (at most kMaxLines in all): an upper bound of
// its haplotype records.
void count_lines(TextFile& f, int64_t& lines) {
  int64_t all = 0;
  if (f.count_lines(all)) {
    lines = std::min<int64_t>(lines + all, kMaxLines);
    return;
  }
  // A NUL byte or a carriage return somewhere: line by line, so that a damaged line
  // is reported where it is, as the reading pass would.
  std::string_view line;
  while (f.next(line)) {
    if (lines < kMaxLines && line.find_first_not_of(" \t") != std::string_view::npos) ++lines;
  }
  f.rewind();
}

// The per-index tables, for the indexes of `lines` haplotype lines, and the
// numbers of one line being read.
void create_index_tables(Store& st, int32_t lines, std::vector<int32_t>& hapvec) {
  st.gcap = lines / 2 + lines % 2;
  st.narrow = !st.refscan;
  st.hapstride = st.narrow ? padded_run(st.listsegs) : st.listsegs;
  const uint64_t idx = static_cast<uint64_t>(st.gcap) + 1;
  TablePlan plan("haplotype tables (" + std::to_string(st.gcap) + " genotyped indexes of " +
                 std::to_string(st.listsegs) + " segments)");
  const size_t n = plan.add(idx, 1, sizeof(int32_t));  // ganim, grow, nhomo, gclone
  plan.add(idx, 3, sizeof(int32_t));
  plan.add(idx, 1, sizeof(int8_t));  // typed
  const size_t nhap =
      plan.add(idx * 2, static_cast<uint64_t>(st.hapstride), st.narrow ? sizeof(int16_t) : sizeof(hapnum_t));
  const size_t nvec = plan.add(static_cast<uint64_t>(std::max(st.listsegs, kEchoValues)), 1, sizeof(int32_t));
  plan.claim();
  try {
    fresh_zeros(st.ganim, n);
    fresh_zeros(st.grow, n);
    fresh_zeros(st.nhomo, n);
    fresh_zeros(st.typed, n);
    fresh_zeros(st.gclone, n);
    // Fresh tables of zeros; pages no record reaches are never touched.
    if (st.narrow) {
      decltype(st.hap16)(nhap).swap(st.hap16);
    } else {
      decltype(st.hap)(nhap).swap(st.hap);
    }
    hapvec.assign(nvec, 0);
  } catch (const std::bad_alloc&) {
    out_of_memory("haplotype tables");
  }
}

struct Reader {
  Store& st;
  std::vector<int32_t> hapvec;  // numbers of the line being read; at least 5 long
  int32_t c = 0;                // haplotype lines read, both files
  // The homozygous segments of each pair of hap.found are counted when its second
  // line is stored, while its numbers are at hand, over that line's segments. They
  // are the counts the pass after the reading makes when every line has as many
  // segments (nseg: -1 no line yet, -2 lines of different counts).
  bool count_pairs = false;
  int32_t nseg = -1;

  void note_segments(int32_t n) { nseg = nseg == -1 || nseg == n ? n : -2; }
  void pair_done(int32_t g, int32_t n) {
    if (count_pairs && c % 2 == 0) st.nhomo[static_cast<size_t>(g)] += homozygous(st, g, n);
  }

  // Reads and counts the next line of `f`; pnt must be 1 or 2. False at end of file.
  bool next(TextFile& f, HapHead& h) {
    if (!read_hapline(f, h, hapvec.data(), st.listsegs)) return false;
    if (h.pnt != 1 && h.pnt != 2) f.error("pnt " + std::to_string(h.pnt) + " is not 1 or 2");
    if (c == kMaxLines) f.error("too many haplotype lines");
    st.segs = h.n;
    note_segments(h.n);
    ++c;
    return true;
  }

  // Gives the line's pair its genotyped index (returned).
  int32_t index(TextFile& f, int32_t anim, int32_t row) {
    const int32_t g = c / 2 + c % 2;
    if (g > st.gcap) f.error("more haplotype lines than counted");
    st.gidx[static_cast<size_t>(row) + 1] = g;
    st.ganim[static_cast<size_t>(g)] = anim;
    st.grow[static_cast<size_t>(g)] = row;
    return g;
  }

  // Gives the line's pair its genotyped index and stores the numbers.
  void store(TextFile& f, const HapHead& h, int32_t row) {
    const int32_t g = index(f, h.anim, row);
    const int32_t* from = hapvec.data();
    if (st.narrow) {
      int16_t* to = st.hap16.data() + st.hapat(g, h.pnt);
      if (copy_narrow(from, h.n, to)) {
        pair_done(g, h.n);
        return;
      }
      widen_haps(st);
    }
    std::copy_n(from, h.n, st.hapline_mut(g, h.pnt));
    pair_done(g, h.n);
  }

  void echo(const HapHead& h) const {
    std::string s;
    put_int(s, h.anim, 10);
    put_int(s, h.pnt, 4);
    put_int(s, h.n, 6);
    s.append("  ");
    for (int i = 0; i < kEchoValues; ++i) put_int(s, hapvec[static_cast<size_t>(i)], 7);
    say(s);
  }
};

void say_header() { say_text("      ID  pnt segments  1st 5 haplotypes"); }

void read_found(Reader& rd, TextFile& f) {
  say_header();
  Store& st = rd.st;
  rd.count_pairs = true;
  if (skip_start(f)) {
    HapHead h;
    // An animal's two lines follow each other: its row is looked up once.
    int32_t anim = 0, row = 0;
    while (rd.next(f, h)) {
      if (h.anim != anim || row == 0) {
        anim = h.anim;
        row = find_row(st, anim);
      }
      if (row == 0) fail(11, FreeLine().text("Pedigree not found for haplotype in hap.found!").num(h.anim).s);
      st.newhap[static_cast<size_t>(row)] = 1;
      rd.store(f, h, row);
      if (rd.c <= kEchoLines) rd.echo(h);
    }
  }
  rd.count_pairs = false;
  say(FreeLine().num(rd.c).text(" records read from hap.found (unit 26)"));
}

// A pair of the earlier run is stored only for an animal without haplotypes so far;
// a passed-over pair still uses up its index.
void read_foundpriors(Reader& rd, TextFile& f) {
  say_empty();
  say_text("Read animal haplotypes in the prior file");
  say_empty();
  say_header();
  Store& st = rd.st;
  if (!skip_start(f)) return;
  bool storing = false;
  int32_t echoed = 0;
  HapHead h;
  while (rd.next(f, h)) {
    const int32_t row = find_row(st, h.anim);
    if (row == 0) fail(12, FreeLine().text("Pedigree not found for haplotype in foundpriors").num(h.anim).s);
    st.newhap[static_cast<size_t>(row)] = 0;
    if (h.pnt == 1) {
      storing = st.genoidx(row) == 0;
      if (!storing) continue;
    } else if (!storing) {
      continue;
    }
    rd.store(f, h, row);
    if (++echoed <= kEchoLines) rd.echo(h);
  }
}

// Scores read segments 1..xseg-1 of every animal's runs, so they must lie within
// the tables whenever any animal has haplotypes.
void check_xseg(const Store& st, const Reader& rd) {
  if (rd.c == 0 || static_cast<int64_t>(st.xseg) - 1 <= st.listsegs) return;
  input_error("hap.Xseg", st.xsegline,
              "the first X-specific segment " + std::to_string(st.xseg) + " makes segments 1 to " +
                  std::to_string(st.xseg - 1) + " autosomal, but the haplotype list has only " +
                  std::to_string(st.listsegs) + " segments");
}

}  // namespace

void read_haplotypes(Store& st, TextFile& found, TextFile* foundpriors) {
  int64_t lines = 0;
  count_lines(found, lines);
  if (foundpriors != nullptr) count_lines(*foundpriors, lines);
  Reader rd{st, {}, 0};
  create_index_tables(st, static_cast<int32_t>(lines), rd.hapvec);

  read_found(rd, found);
  if (foundpriors != nullptr) read_foundpriors(rd, *foundpriors);
  // The counts made while reading stand only for hap.found alone with lines of one
  // segment count; otherwise count_homozygosity counts afresh.
  st.nhomo_ready = foundpriors == nullptr && rd.nseg != -2;

  say_empty();
  say(FreeLine().num(rd.c).text(" records read from hap.found and hap.foundpriors"));
  st.ngeno = rd.c / 2;
  say(FreeLine().num(st.ngeno).text(" number of genotypes (including imputed)"));
  say_empty();
  check_xseg(st, rd);
}

}  // namespace tav
