// tavrel-repair's command line.
#pragma once

#include <string>

#include "repair/decide.h"
#include "repair/grandsire.h"
#include "repair/mgs.h"
#include "repair/scan.h"

namespace trep {

struct Options {
  std::string workdir = ".";
  int threads = 0;  // 0: as many as the machine offers, at most 10
  double tail = 1e-6, widen = 1.5;
  ScanOptions scan;
  DecideOptions decide;
  GrandsireOptions grandsire;
  MgsOptions mgs;
  bool help = false, version = false;
};

// Parses the command line; false with a message (and the usage) in `err`.
bool parse_options(int argc, char** argv, Options& o, std::string& err);

extern const char kUsage[];

}  // namespace trep
