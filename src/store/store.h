// The animal store: every process-wide table of the run, as flat vectors with dense
// integer indices. The input phases fill it; the search only reads it.
//
// Index spaces:
//   row        position of a pedigree record, 1..nrec (pedigree.file, then
//              pedigree.priors); rows 0 and -1 stand for the unknown animal.
//   slot       position in the animal-number hash table, 1..maxkey; 0 = not found.
//   gi         genotyped index (one pair of haplotype lines), 1..ngeno (1..gcap
//              with an unpaired last line); 0 = no haplotypes. The names the
//              search gives rows and indexes: search/state.h.
//
// Layouts:
//   par[(r+1)*2 + j-1]        j = 1 sire row, j = 2 dam row; rows -1..nrec
//   ids[(r+1)*17 ...]         17-character identifier; rows -1..nrec
//   birth[r*8 ...]            8-character birth date; rows 0..nrec
//   birthkey[r]               the same 8 bytes as one big-endian integer, so that
//                             comparing keys is comparing the dates as text
//   gidx[r+1]                 genotyped index of row r (0 = no haplotypes); rows -1..nrec
//   lastprog[r*3 + k-1]       k = 1 any, 2 male, 3 female progeny list head of parent r
//   nextprog[r*6 + (k-1)*2 + j-1]  next member after child r in list k through its
//                             sire (j = 1) or dam (j = 2)
//   hap[(gi*2 + pnt-1)*hapstride + s-1]  haplotype number of index gi, haplotype pnt,
//                             segment s: two contiguous runs of hapstride numbers;
//                             held in hap16 (16 bits) when `narrow`, else in hap.
//                             In hap16 a run is padded to a multiple of kRunPad
//                             numbers (64 bytes), so the scans compare whole vectors
//   catalogue                 one entry per (segment, hap#) of the haplotype list,
//                             the last line stored for it, sorted by segment then
//                             hap#; its allele digits are allelepool[at .. at+length-1]
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/bigalloc.h"

namespace tav {

inline constexpr int kIdLen = 17;
inline constexpr int kDateLen = 8;
inline constexpr char kUnknownId[] = "  UNK000000000000";
inline constexpr int32_t kMaxAnimal = 99999999;


// Number type of the 32-bit haplotype table (Store::hap).
using hapnum_t = int32_t;

// A stored line of the haplotype list.
struct CatLine {
  int32_t segment, hapno, length;
  float freq;
  uint64_t at;  // first allele digit in Store::allelepool
};

struct Store {
  // Sizes and run-wide values.
  int32_t nfile = 0, npriors = 0, nrec = 0, maxkey = 0, nkeys = 0;
  int32_t maxhap = 0, maxlen = 0, segs = 0, xseg = 0, ngeno = 0;
  int32_t hapstride = 0;  // numbers per haplotype run (>= listsegs; padded in hap16)
  int32_t gcap = 0;       // genotyped indexes the per-index tables hold (1..gcap)
  int32_t listsegs = 0;   // segments of the haplotype list (the catalogue's stride)
  int32_t xsegline = 0;   // line of hap.Xseg that held xseg (for messages)

  // Pedigree group.
  Table<char> sexv;          // rows 0..maxkey
  Table<int32_t> par;
  Table<char> ids;
  Table<char> birth;
  Table<uint64_t> birthkey;  // rows 0..nrec
  Table<int32_t> gidx;
  Table<int32_t> newped;     // rows 0..maxkey
  Table<int32_t> newhap;     // rows 0..maxkey
  Table<int32_t> lastprog;
  Table<int32_t> nextprog;
  Table<int32_t> hashtab;    // slots 0..maxkey (0 unused)
  Table<int32_t> slotrow;    // slots 0..maxkey
  Table<int32_t> clonekey;   // slots 0..maxkey: 0, -1 key animal, or key's number

  // Haplotype group (per genotyped index 0..gcap). The haplotype numbers live in one
  // of two tables: hap16 when every number read fits 16 bits (`narrow`), which halves
  // the table and doubles the segments a scan compares at once, else hap.
  Table<int32_t> ganim, grow, nhomo;
  // nhomo holds the homozygous counts already (counted while hap.found was read).
  bool nhomo_ready = false;
  Table<int8_t> typed;
  std::vector<hapnum_t, BigAlloc<hapnum_t>> hap;
  std::vector<int16_t, BigAlloc<int16_t>> hap16;
  bool narrow = false;
  // Reference scans: every row is visited, with the plain scalar counts, and the
  // haplotype numbers are kept in 32 bits. The output is the same; it is the
  // yardstick the fast scans are tested and timed against.
  bool refscan = false;
  Table<int32_t> gclone;  // clone status of the animal of each index (from clonekey)

  // Haplotype catalogue: read and kept, not used by the search.
  std::vector<int32_t> locus, seglen;  // segments 0..listsegs (0 unused)
  Table<CatLine> catalogue;
  Table<int8_t> allelepool;            // allele digits of every stored line, back to back

  // Row accessors (r may be -1 where the layout says so).
  char sex(int32_t r) const { return sexv[static_cast<size_t>(r)]; }
  bool female(int32_t r) const { return sex(r) == 'F'; }
  int32_t parent(int j, int32_t r) const { return par[static_cast<size_t>(r + 1) * 2 + (j - 1)]; }
  int32_t sire(int32_t r) const { return parent(1, r); }
  int32_t dam(int32_t r) const { return parent(2, r); }
  void set_parent(int j, int32_t r, int32_t v) { par[static_cast<size_t>(r + 1) * 2 + (j - 1)] = v; }
  const char* animid_ptr(int32_t r) const { return ids.data() + static_cast<size_t>(r + 1) * kIdLen; }
  std::string_view animid(int32_t r) const { return {animid_ptr(r), kIdLen}; }
  const char* birth_ptr(int32_t r) const { return birth.data() + static_cast<size_t>(r) * kDateLen; }
  std::string_view birthdate(int32_t r) const { return {birth_ptr(r), kDateLen}; }
  int32_t genoidx(int32_t r) const { return gidx[static_cast<size_t>(r + 1)]; }
  int32_t lastp(int k, int32_t r) const { return lastprog[static_cast<size_t>(r) * 3 + (k - 1)]; }
  int32_t nextp(int k, int j, int32_t r) const {
    return nextprog[static_cast<size_t>(r) * 6 + (k - 1) * 2 + (j - 1)];
  }

  // Haplotype accessors. hapline and hapline_mut give the 32-bit runs (not
  // `narrow`); runs<T> the runs of whichever table T names.
  size_t hapat(int32_t gi, int pnt) const {
    return (static_cast<size_t>(gi) * 2 + (pnt - 1)) * static_cast<size_t>(hapstride);
  }
  const int32_t* hapline(int32_t gi, int pnt) const { return hap.data() + hapat(gi, pnt); }
  // One haplotype number (segment s 0-based) of index gi, from whichever table holds
  // them (the companion programs read them one at a time).
  int32_t hapnum(int32_t gi, int pnt, int32_t s) const {
    const size_t i = hapat(gi, pnt) + static_cast<size_t>(s);
    return narrow ? hap16[i] : hap[i];
  }
  int32_t* hapline_mut(int32_t gi, int pnt) { return hap.data() + hapat(gi, pnt); }
  template <class T> const T* runs(int32_t gi, int pnt) const;

  // Catalogue: the line stored for haplotype h on segment s (nullptr when none), its
  // frequency (0 when none) and its allele digit at locus l (0 past its length).
  const CatLine* catline(int32_t h, int32_t s) const;
  float hapfreq(int32_t h, int32_t s) const;
  int8_t allele(int32_t l, int32_t h, int32_t s) const;
};

template <> inline const int16_t* Store::runs<int16_t>(int32_t gi, int pnt) const {
  return hap16.data() + hapat(gi, pnt);
}
template <> inline const int32_t* Store::runs<int32_t>(int32_t gi, int pnt) const {
  return hap.data() + hapat(gi, pnt);
}

template <class T>
int32_t same_in_runs(const T* a, const T* b, int32_t n) {
  int32_t same = 0;
  for (int32_t s = 0; s < n; ++s) same += a[s] == b[s];
  return same;
}

// Segments 1..n of genotyped index gi with the same number on both runs.
inline int32_t homozygous(const Store& st, int32_t gi, int32_t n) {
  if (st.narrow) return same_in_runs(st.runs<int16_t>(gi, 1), st.runs<int16_t>(gi, 2), n);
  return same_in_runs(st.runs<int32_t>(gi, 1), st.runs<int32_t>(gi, 2), n);
}

// Numbers per run of the 16-bit table are a multiple of this.
inline constexpr int32_t kRunPad = 32;
inline int32_t padded_run(int32_t segs) { return (segs + kRunPad - 1) / kRunPad * kRunPad; }

// Stands in the scans' 16-bit working copy for segments past the last compared one;
// it never equals a number of the table, which holds -32767..32767 only.
inline constexpr int16_t kNoHap16 = INT16_MIN;

// Whether a haplotype number fits the 16-bit table.
inline bool fits16(int32_t v) { return v > kNoHap16 && v <= INT16_MAX; }

// Moves the haplotype numbers from hap to hap16 (runs padded) when every one fits;
// true when the table is (then) narrow.
bool narrow_haps(Store& st);
// Moves them from hap16 back to hap (a number that does not fit 16 bits came up).
void widen_haps(Store& st);

// Packs an 8-character date into a big-endian integer (text order = integer order).
uint64_t date_key(const char* d);

// Creates the pedigree group for nrec rows and maxkey slots, initialised: rows -1
// and 0 hold the unknown animal, every birth date reads "00000000".
void create_pedigree_tables(Store& st);

}  // namespace tav
