// tavrel-repair from start to end: load, calibrate, scan, decide, the grandsire
// passes, the files and the summary.
#pragma once

#include <cstdio>

#include "repair/options.h"

namespace trep {

inline constexpr int kExitUsage = 2, kExitWrite = 4, kExitTavrel = 5;

// Runs the repair; returns the exit status. The summary goes to `out`.
int run_repair(const Options& o, const char* self, std::FILE* out);

}  // namespace trep
