// The per-animal pipeline's state: one Work and one Anim per thread, created once;
// Anim is rebuilt for every animal, Work is reused without clearing (each step
// clears what it reads). Ctx is what every step receives; the steps are declared
// at the end, in pipeline order.
//
// Index names, followed throughout the search:
//   row      a pedigree row, 1..nrec (0: the unknown animal, whose parents are 0).
//            A relative's or candidate's row is named for what it is: dam, sire,
//            mgs, pgs, mgd, mggs, mggd; k for a candidate, sib or daughter.
//   gi       a genotyped index, 1..gcap (0: no haplotypes), the index of the
//            haplotype tables: Store::genoidx(row), Store::grow[gi]. Alone, the
//            searched animal's; otherwise suffixed to the row's name: damgi,
//            siregi, mgsgi, kgi (of row k). ScanRow::gi is its row's.
//   s        a segment, 0-based: segment s of 1..n in the rules is index s - 1.
//   n        the autosomal segments, xseg - 1 (0 when xseg <= 1).
//   pos      a position in a candidate list (ScanRows::males, ::females).
//   pnt      a run of a haplotype pair: 1 the first, 2 the second.
// A primed relative (Anim::primed) is a row or -1 when unknown, so that it never
// equals a candidate's unknown parent (0).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "search/fast/fast.h"
#include "store/store.h"

namespace tav {

// Per-thread work arrays. workhap holds the two working haplotypes as two runs of
// `nseg` numbers: workhap[(pnt-1)*nseg + s].
struct Work {
  int32_t nseg = 0;
  std::vector<int32_t> hapside, candside, workhap;
  // The acceleration's arrays (fast/fast.h).
  ScanWork fast;

  // For `segments` segments and the candidate sets of `rows`.
  void create(int32_t segments, const ScanRows& rows) {
    nseg = segments;
    hapside.assign(static_cast<size_t>(segments), 0);
    candside.assign(static_cast<size_t>(segments), 0);
    workhap.assign(static_cast<size_t>(segments) * 2, 0);
    fast.create(segments, rows);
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
  // The recorded dam's and sire's checks: 1 accepted, -1 rejected, 0 not checked.
  int8_t damcheck = 0, sirecheck = 0;
  void clear() {
    best.clear();
    extra.clear();
    con.clear();
    damcheck = sirecheck = 0;
  }
};

// What the sire and grandsire scan looks for.
enum class Kind : uint8_t { kSire, kPgs, kMgs };

// The match code of a report line (its four characters in report.cpp).
enum class Code : uint8_t {
  kNone,   // " 0  " no recorded relative
  kP,      // " P  " a recorded relative, without haplotypes or not judged
  kOk,     // "OK  "
  kDel,    // "DEL " the recorded relative is wrong
  kAdd,    // "ADD " a relative found where none was recorded
  kFix,    // "FIX " a relative found in place of a wrong one
  kSub,    // "SUB " a relative found in place of one without haplotypes
  kLow,    // "LOW " the rejected sire is among the three best
  kSug,    // "SUG " a dam suggested
  kRank1,  // " 1  " the recorded relative is the best, second or third
  kRank2,  // " 2  "
  kRank3,  // " 3  "
  kRank4,  // " 4+ " below the three best, yet sharing enough
};

// The code of rank i (0, 1, 2) among the three best.
inline Code rank_code(int i) { return static_cast<Code>(static_cast<int>(Code::kRank1) + i); }

// What is known of a relative in the dam column: " 0" unknown, " P" without
// haplotypes, " G" typed, " I" imputed only (the dam search writes " P" also for
// a recorded dam it finds again).
enum class DamCode : uint8_t { k0, kP, kG, kI };

// The dam column's code of row r.
inline DamCode dam_code(const Store& st, int32_t r) {
  if (r <= 0) return DamCode::k0;
  const int32_t gi = st.genoidx(r);
  if (gi <= 0) return DamCode::kP;
  return st.typed[static_cast<size_t>(gi)] > 0 ? DamCode::kG : DamCode::kI;
}

// The three best candidates of a scan, best first: rows and counts (0 when fewer).
struct Ranking {
  int32_t row[3] = {0, 0, 0}, cnt[3] = {0, 0, 0};

  // Ranks candidate k with `count` in scan order: a count equal to the third's
  // replaces it, a later one passes another only with a larger count. True when k
  // became the best.
  bool insert(int32_t k, int32_t count) {
    if (count >= cnt[2]) {
      row[2] = k;
      cnt[2] = count;
    }
    if (cnt[2] > cnt[1]) {
      std::swap(row[1], row[2]);
      std::swap(cnt[1], cnt[2]);
    }
    if (cnt[1] > cnt[0]) {
      std::swap(row[0], row[1]);
      std::swap(cnt[0], cnt[1]);
      return true;
    }
    return false;
  }
  // Rank (0..2) of row r among the three, or -1.
  int rank_of(int32_t r) const {
    for (int i = 0; i < 3; ++i) {
      if (r == row[i]) return i;
    }
    return -1;
  }
};

// The animal being searched.
struct Self {
  int32_t gi = 0, row = 0;
  int32_t maxsearch = 0;   // candidates are the rows 1..maxsearch
  int32_t sexlist = 1;     // 1 male, 2 female
  float matchbase = 0.0f;  // homozygous plus autosomal segments: the parent scale's base
  bool example = false;    // the traced example animal
};

// Its recorded relatives (rows, 0 unknown). dam and sire are the working parents:
// 0 also when rejected.
struct Recorded {
  int32_t dam = 0, sire = 0;
  int32_t mgs = 0, pgs = 0, mgd = 0;  // parent(1,dam), parent(1,sire), parent(2,dam)
};

// The relatives the scans compare with the candidates' parents, formed from the
// working dam before the sire and grandsire scan (rows, -1 unknown).
struct Primed {
  int32_t dam = -1, mgs = -1, mgd = -1, mggs = -1, mggd = -1;
};

// The latest birth date a scan's candidates may have.
struct Limit {
  int32_t biryr = 0, yearchk = 0;
  char birthvec[kDateLen] = {};
};

// The verdict state of the parent, sire and grandsire steps.
struct Verdict {
  Kind kind = Kind::kSire;
  Code code = Code::kNone;
  DamCode damcode = DamCode::k0;
  int32_t damstatus = 0, sirestatus = 0;  // 1 accepted, -1 rejected, 0 not checked
  int32_t mgsmatch = 0;  // the recorded MGS's count on the working haplotypes
  int32_t ancmatch = 0;  // the recorded ancestor's count in the scan
  Ranking best;
  int8_t traceflag = 0;
  int32_t workmgs = 0;  // working MGS handed to the great-grandsire step (0 = none)
};

// The maternal great-grandsire step.
struct Great {
  int32_t mgd = 0, mggs = 0, mggd = 0;  // MGD (0 when unknown), its sire and dam
  DamCode mgdcode = DamCode::k0;
  int32_t mggsmatch = 0;
  Ranking best;
  int8_t flag = 0, verdict = 0;
};

// Search state of the animal being searched.
struct Anim {
  Self self;
  Recorded rec;
  Primed primed;
  Limit limit;
  Verdict verdict;
  Great great;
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
  // Candidate rows of the scans (fast/scanrows.h), or nullptr: the scans then
  // visit every row.
  const ScanRows* rows = nullptr;

  // The working haplotypes as the scans take them.
  WorkRuns runs() const { return {w.w1(), w.w2(), n}; }
};

// The per-animal steps, in pipeline order. Each reads and updates the thread's
// search state (Ctx::a) and work arrays (Ctx::w) and appends its lines to Ctx::out.

// Takes up genotyped index gi: a fresh search state and the working haplotypes.
void take_up(Ctx& c, int32_t gi);
// Runs every step for genotyped index gi; false when the animal is skipped
// (priors mode, haplotypes not new).
bool search_animal(Ctx& c, int32_t gi);

// Recorded dam: accepted at 40 % and above (damstatus 1), else a " DAM1 " report
// and verdict (damstatus -1, dam 0).
void check_dam(Ctx& c);
// Recorded sire: accepted at 60 % (its matched sides cleared from workhap), else a
// verdict line and the sire is treated as missing; sets the scan's kind.
void check_sire(Ctx& c);
// Recorded maternal grandsire against the working haplotypes; sets MGS, PGS, MGD,
// mgsmatch, the code and traceflag.
void check_mgs(Ctx& c);

// Full sibs and clones among the accepted dam's progeny of the animal's class.
void sibs_through_dam(Ctx& c);
// Full sibs and clones among the sire's progeny with the same dam and MGS.
void sibs_through_sire(Ctx& c);

// Where an animal goes after the sire and grandsire verdicts.
enum class Next { kDam, kMggs, kDone };

// Sire, PGS or MGS scan keeping the three best candidates. False when the recorded
// MGS is accepted without a scan (code OK).
bool ancscan(Ctx& c);
// Verdicts after a scan: sire, PGS and MGS lines, then the MGS finish.
Next ancverdict(Ctx& c);
// The MGS finish alone (recorded MGS accepted without a scan, or after the MGS
// verdict): clears the MGS side from workhap and hands the animal over.
Next mgs_finish(Ctx& c);

// Maternal great-grandsire check and scan for the working MGS (verdict.workmgs).
void mggs_step(Ctx& c);
// Dam search among the daughters of MGS m (m >= 1) or over all suitable females.
void dam_search(Ctx& c, int32_t m);
// The smallest dam count with which the female of genotyped index kgi is found as a
// dam (the lists' female floors are formed from it).
int32_t dam_need_of(const Store& st, int32_t kgi);

}  // namespace tav
