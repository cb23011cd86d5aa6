// Running tavrel-import in a scratch directory: the input files are written beside
// the working directory (in its parent), and the import makes the working directory
// and ../pedigrees.txt.
#pragma once

#include <string>

#include "e2e.h"

namespace tavtest {

#ifdef TAVREL_IMPORT
// Runs tavrel-import in the parent of `d` with `args`; `--out` is the working
// directory of `d` unless `args` names another.
inline RunResult run_import(const WorkDir& d, const std::string& args) {
  RunResult r;
  const fs::path root = d.path().parent_path();
  const std::string out = (root / "import.out").string(), err = (root / "import.err").string();
  const std::string cmd = "cd '" + root.string() + "' && '" TAVREL_IMPORT "' " + args + " >'" + out + "' 2>'" + err + "'";
  const int rc = std::system(cmd.c_str());
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.out = WorkDir::slurp(out);
  r.err = WorkDir::slurp(err);
  return r;
}
#endif

// The count line of `kind` in the summary at the end of import.log ("" when absent).
inline std::string count_of(const std::string& log, const std::string& kind) {
  const size_t s = log.rfind("\nsummary\n");
  if (s == std::string::npos) return "";
  for (const auto& l : lines_of(log.substr(s))) {
    const size_t k = l.find("  " + kind);
    if (k != std::string::npos && k > 0) return l.substr(2, k - 2);
  }
  return "";
}

#ifdef TAVREL_SIM
// Simulates the population both import round trips use into `sim` and exports it
// with --vcf beside it; returns the export's prefix (PREFIX.vcf.gz,
// PREFIX.pedigree.csv, ...).
inline std::string simulate_export(const WorkDir& sim) {
  const std::string prefix = (sim.path().parent_path() / "exp").string();
  const std::string cmd = std::string("'") + TAVREL_SIM + "' --quiet --out '" + sim.path().string() +
                          "' --animals 3000 --genotyped 0.35 --generations 4 --autosomal 60 --xsegments 6 --seglen 20" +
                          " --seed 5 --vcf '" + prefix + "'";
  return std::system(cmd.c_str()) == 0 ? prefix : "";
}
#endif

}  // namespace tavtest
