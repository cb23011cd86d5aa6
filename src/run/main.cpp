#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <new>

#include "run/driver.h"
#include "base/fail.h"
#include "base/outputs.h"
#include "base/tablesize.h"

// The reference build (TAVREL_REFERENCE_SCAN) runs the reference scans: the same
// reports, by the plain row-by-row search that the fast one is measured against.
#ifdef TAVREL_REFERENCE_SCAN
constexpr bool kRefScan = true;
#else
constexpr bool kRefScan = false;
#endif

namespace {

const char kHelp[] =
    "usage: tavrel [THREADS]\n"
    "       tavrel --help | --version\n"
    "\n"
    "Checks the recorded sires and dams of a genotyped population against the animals'\n"
    "haplotypes and searches the genotyped animals for sires, grandsires, maternal\n"
    "great-grandsires, dams, full sibs and clones. Run it in the working directory that\n"
    "holds its inputs; THREADS is the thread count (default: the processors, at most 10).\n"
    "\n"
    "Reads:   pedigree.file, ../pedigrees.txt (must exist), hap.list, hap.Xseg, hap.found,\n"
    "         hap.filled, clone.keys; for a rerun pedigree.priors, hap.listpriors,\n"
    "         hap.foundpriors, hap.filledpriors (a missing input is created empty)\n"
    "Writes:  bestmatches (MGS and MGGS verdicts), bestmatchesEXTRA (all other verdicts),\n"
    "         verdict lines on standard output; in a rerun NewAnimPed and NewAnimHap\n"
    "Checks:  warnings about likely data mistakes on standard error; with the\n"
    "         environment variable TAVREL_STRICT=1 a run with warnings ends with status 7\n"
    "\n"
    "The README (README.md of the source) explains the reports and the exit statuses;\n"
    "docs/formats.md specifies every input file.\n";

// --help, --version, or an option this program does not know (a thread count
// never starts with a letter after its dash). Returns -1 when argv[1] is none of them.
int help_or_version(int argc, char** argv) {
  if (argc < 2) return -1;
  const std::string_view a = argv[1];
  if (a == "--help" || a == "-h") {
    std::fputs(kHelp, stdout);
    return std::fflush(stdout) == 0 ? 0 : tav::kExitWrite;
  }
  if (a == "--version") {
    std::printf("tavrel %s\n", TAVREL_VERSION);
    return std::fflush(stdout) == 0 ? 0 : tav::kExitWrite;
  }
  if (a.size() >= 2 && a[0] == '-' && (a[1] == '-' || std::isalpha(static_cast<unsigned char>(a[1])))) {
    std::string line = " tavrel: unknown option ";
    line.append(a).append("; the only argument is the thread count (tavrel --help)");
    tav::fail(tav::kExitUsage, line);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int status = help_or_version(argc, argv); status >= 0) return status;
  tav::install_output_guards();
  // Standard output sent to a file or a pipe is written in large blocks (a search
  // writes a line for many animals); on a terminal it stays line by line.
  static char out[size_t{1} << 16];
  if (::isatty(1) != 1) std::setvbuf(stdout, out, _IOFBF, sizeof out);
  // Every table is created with its own check; this catches what is left (a
  // buffer of the serial phases), so a failed allocation still ends with a message.
  try {
    return tav::run(argc, argv, kRefScan);
  } catch (const std::bad_alloc&) {
    tav::out_of_memory("run");
  }
}
