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

}  // namespace tavtest
