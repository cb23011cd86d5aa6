// Per-thread search state and work arrays, and the context every per-animal step
// receives. One Work and one Anim per thread, created once; Anim is rebuilt for
// every animal, Work is reused without clearing (each step clears what it reads).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "search/fast/scanrows.h"
#include "store/store.h"

namespace tav {

// Per-thread work arrays. Segments are 1-based in the rules and 0-based here:
// segment s lives at index s - 1. workhap holds the two working haplotypes as two
// runs of `nseg` numbers: workhap[(pnt-1)*nseg + s-1]. workhap16 is the same in 16
// bits, in runs of padded_run(nseg) numbers, made from workhap by the scans over a
// 16-bit haplotype table (hapview.h).
struct Work {
  int32_t nseg = 0;
  std::vector<int32_t> hapside, candside, workhap;
  std::vector<int16_t> workhap16;
  // rest[b]: nonzero working numbers on the segments from block b of kBoundBlock on
  // (hapview.h), the bound of what those segments can add to a dam count.
  std::vector<int32_t> rest;
  // Arrays of the male counts over the sets (malebits.h), sized by BitWork::create.
  BitWork bits, fbits;

  void create(int32_t segments) {
    nseg = segments;
    hapside.assign(static_cast<size_t>(segments), 0);
    candside.assign(static_cast<size_t>(segments), 0);
    workhap.assign(static_cast<size_t>(segments) * 2, 0);
    workhap16.assign(static_cast<size_t>(padded_run(segments)) * 2, 0);
    rest.assign(static_cast<size_t>(padded_run(segments)) / 32 + 2, 0);
  }
  int32_t* w1() { return workhap.data(); }
  int32_t* w2() { return workhap.data() + nseg; }
  const int32_t* w1() const { return workhap.data(); }
  const int32_t* w2() const { return workhap.data() + nseg; }
};

// Output of one animal: lines for bestmatches, bestmatchesEXTRA and standard
// output, committed whole and in genotyped-index order by the search loop.
struct Out {
  std::string best, extra, con;
  void clear() {
    best.clear();
    extra.clear();
    con.clear();
  }
};

// Search state of the animal being searched.
struct Anim {
  int32_t gi = 0, row = 0, maxsearch = 0, sexlist = 1;
  int32_t dam = 0, sire = 0;  // working parents: 0 when unknown or rejected
  float matchbase = 0.0f;
  char damcode[2] = {' ', '0'};
  int32_t damstatus = 0, sirestatus = 0;
  char searchkind[4] = {'S', 'I', 'R', 'E'};
  char matchcode[4] = {' ', '0', ' ', ' '};
  int32_t mgs = 0, pgs = 0, mgd = 0;  // parent(1,dam), parent(1,sire), parent(2,dam)
  int32_t mgsmatch = 0;
  int8_t traceflag = 0;
  bool example = false;  // the animal is the traced example animal

  // Sire and grandsire scan.
  int32_t biryr = 0, yearchk = 0;
  char birthvec[8] = {};
  int32_t damp = -1, mgsp = -1, mgdp = -1, mggsp = -1, mggdp = -1;  // dam', MGS', MGD', MGGS', MGGD'
  int32_t bestrow[3] = {0, 0, 0}, bestcnt[3] = {0, 0, 0};
  int32_t ancmatch = 0;
  int32_t workmgs = 0;  // working MGS handed to the great-grandsire step (0 = none)

  // Maternal great-grandsire step.
  int32_t mgd7 = 0, mggs = 0, mggd = 0;  // MGD (0 when unknown), its sire and dam
  char mgdcode[2] = {' ', '0'};
  int32_t mggsmatch = 0;
  int32_t mggsrow[3] = {0, 0, 0}, mggscnt[3] = {0, 0, 0};
  int8_t mggsflag = 0, mggsverdict = 0;

  void set_kind(const char* k) { std::memcpy(searchkind, k, 4); }
  void set_code(const char* c) { std::memcpy(matchcode, c, 4); }
  bool kind_is(const char* k) const { return std::memcmp(searchkind, k, 4) == 0; }
  bool code_is(const char* c) const { return std::memcmp(matchcode, c, 4) == 0; }
};

// The traced example animal's identifier.
inline constexpr char kExampleId[] = "AYUSA000071350542";

// Everything a per-animal step reads and writes.
struct Ctx {
  const Store& st;
  Work& w;
  Anim& a;
  Out& out;
  int32_t n;        // autosomal segments: xseg - 1 (0 when xseg <= 1)
  bool priors;      // priors mode
  // Candidate rows of the scans (scanrows.h), or nullptr: the scans then visit
  // every row.
  const ScanRows* rows = nullptr;
};

}  // namespace tav
