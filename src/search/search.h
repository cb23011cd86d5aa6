// The relative search: a team of threads over the genotyped indexes 1..ngeno.
#pragma once

#include <cstdint>

#include "store/store.h"
#include "text/outfile.h"

namespace tav {

// Runs the per-animal pipeline for every genotyped index; counts the animals
// searched in `nsearched`. Writes bestmatches, bestmatchesEXTRA and verdict lines.
void run_search(const Store& st, OutFile& best, OutFile& extra, int32_t& nsearched);

// Writes the report header line to a report file.
void write_report_header(OutFile& f);

}  // namespace tav
