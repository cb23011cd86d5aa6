// Every program answers --help and --version with status 0 and turns away options
// it does not know with a hint; tavrel's thread-count argument is read as before.
#include <gtest/gtest.h>

#include "e2e.h"

using namespace tavtest;

namespace {

struct Case {
  const char* bin;
  const char* args;
  int status;
  const char* out;  // expected at the start of standard output ("" : anything)
  const char* any;  // expected somewhere in standard output or standard error
};

}  // namespace

TEST(Cli, HelpVersionAndUnknownOptions) {
  const std::string version = std::string(" ") + TAVREL_VERSION + "\n";
  std::vector<Case> cases = {
      {TAVREL_BIN, "--help", 0, "usage: tavrel [THREADS]", "docs/formats.md"},
      {TAVREL_BIN, "-h", 0, "usage: tavrel [THREADS]", "bestmatchesEXTRA"},
      {TAVREL_BIN, "--version", 0, "tavrel 1", ""},
      {TAVREL_BIN, "--threads", 2, "", "unknown option --threads"},
      {TAVREL_BIN, "-v", 2, "", "(tavrel --help)"},
      {TAVREL_BIN, "x", 2, " Output from tavrel", "the thread count must be a positive number"},
#ifdef TAVREL_SIM
      {TAVREL_SIM, "--help", 0, "usage: tavrel-sim", "--version"},
      {TAVREL_SIM, "--version", 0, "tavrel-sim 1", ""},
      {TAVREL_SIM, "-q", 2, "", "unknown option -q"},
#endif
#ifdef TAVREL_EVAL
      {TAVREL_EVAL, "-h", 0, "usage: tavrel-eval", ""},
      {TAVREL_EVAL, "--version", 0, "tavrel-eval 1", ""},
      {TAVREL_EVAL, "--svgg x", 2, "", "unknown option --svgg"},
#endif
  };
  WorkDir d("cli");
  for (const Case& c : cases) {
    const RunResult r = d.run(c.args, c.bin);
    const std::string what = std::string(c.bin) + " " + c.args;
    EXPECT_EQ(r.status, c.status) << what;
    EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << what << "\n" << r.out;
    EXPECT_NE((r.out + r.err).find(c.any), std::string::npos) << what << "\n" << r.out << r.err;
    if (std::string(c.args) == "--version") {
      EXPECT_NE(r.out.find(version), std::string::npos) << r.out;
    }
  }
  // Help and version touch no file of the working directory.
  EXPECT_FALSE(d.exists("pedigree.file"));
}
