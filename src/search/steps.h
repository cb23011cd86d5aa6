// The per-animal steps, in pipeline order. Each reads and updates the thread's
// search state (Ctx::a) and work arrays (Ctx::w) and appends its lines to Ctx::out.
#pragma once

#include <cstdint>

#include "search/state.h"

namespace tav {

// Recorded dam: accepted at 40 % and above (damstatus 1), else a " DAM1 " report
// and verdict (damstatus -1, dam 0).
void check_dam(Ctx& c);
// Recorded sire: accepted at 60 % (its matched sides cleared from workhap), else a
// verdict line and the sire is treated as missing; sets searchkind.
void check_sire(Ctx& c);
// Recorded maternal grandsire against the working haplotypes; sets MGS, PGS, MGD,
// mgsmatch, matchcode, traceflag.
void check_mgs(Ctx& c);

// Full sibs and clones among the accepted dam's progeny of the animal's class.
void sibs_through_dam(Ctx& c);
// Full sibs and clones among the sire's progeny with the same dam and MGS.
void sibs_through_sire(Ctx& c);

// Where an animal goes after the sire and grandsire verdicts.
enum class Next { kDam, kMggs, kDone };

// Sire, PGS or MGS scan keeping the three best candidates. False when the recorded
// MGS is accepted without a scan (matchcode "OK  ").
bool ancscan(Ctx& c);
// Verdicts after a scan: sire, PGS and MGS lines, then the MGS finish.
Next ancverdict(Ctx& c);
// The MGS finish alone (recorded MGS accepted without a scan, or after the MGS
// verdict): clears the MGS side from workhap and hands the animal over.
Next mgs_finish(Ctx& c);

// Maternal great-grandsire check and scan for the working MGS (a.workmgs).
void mggs_step(Ctx& c);
// Dam search among the daughters of MGS m (m >= 1) or over all suitable females.
void dam_search(Ctx& c, int32_t m);

// Takes up genotyped index gi: a fresh search state and the working haplotypes.
void take_up(Ctx& c, int32_t gi);
// Runs every step for genotyped index gi; false when the animal is skipped
// (priors mode, haplotypes not new).
bool search_animal(Ctx& c, int32_t gi);

}  // namespace tav
