// The relative search: a team of threads over the genotyped indexes 1..ngeno.
#pragma once

#include <cstdint>

#include "store/store.h"
#include "text/outfile.h"

namespace tav {

// How the checks of the recorded parents came out: animals whose recorded sire
// (dam) has haplotypes, and how many of those parents were rejected; animals with
// both checked, and how many lost both.
struct CheckTally {
  int64_t sires = 0, sires_rejected = 0;
  int64_t dams = 0, dams_rejected = 0;
  int64_t both = 0, both_rejected = 0;
};

// Runs the per-animal pipeline for every genotyped index; counts the animals
// searched in `nsearched` and the parent checks in `tally`. Writes bestmatches,
// bestmatchesEXTRA and verdict lines. When not every thread can be started, the
// search runs on those that can. Memory that runs out inside the search ends the
// run with a message (status kExitMemory) after the lines made so far.
void run_search(const Store& st, OutFile& best, OutFile& extra, int32_t& nsearched, CheckTally& tally);

// Writes the report header line to a report file.
void write_report_header(OutFile& f);

}  // namespace tav
