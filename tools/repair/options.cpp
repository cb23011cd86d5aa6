/*
 * Turns tavrel-repair's command line into an Options value. parse_options gives tools::parse_args
 * the table of known options, each marked with whether it takes a value. It then converts every
 * value with the range-checked helpers to_int and to_real and stores it in the field that option
 * sets. The first value that fails ends parsing with a message naming the option. At most one
 * positional argument is accepted, as the working directory, and kUsage holds the help text with
 * the defaults and exit statuses.
 */
#include "repair/options.h"

#include "common/args.h"

namespace trep {

const char kUsage[] =
    "usage: tavrel-repair [options] [WORKDIR]\n"
    "Tests every genotyped animal's recorded sire and dam, and every genotyped animal of\n"
    "the right sex born before it, with a strict parent test: a parent shares a\n"
    "haplotype with its progeny on nearly every autosomal segment. The noise allowed is\n"
    "fitted on the recorded parents. Then the sire of every dam without haplotypes is\n"
    "tested on the maternal haplotypes of her genotyped progeny.\n"
    "Reads tavrel's input files in WORKDIR (default .), and tavrel's reports there when\n"
    "present; writes WORKDIR/pedigree.suggested (pedigree.file with the parents\n"
    "changed) and WORKDIR/changes.tsv (one line per decision), and a summary.\n"
    "  --threads N        threads (default: the processors, at most 10)\n"
    "  --min-gap DAYS     a parent is born at least DAYS days before its progeny (default 1)\n"
    "  --margin F         the runner-up opposes on a share at least F larger than the\n"
    "                     candidate adopted (default 0.03)\n"
    "  --tail P           chance that a right parent fails the test (default 1e-6)\n"
    "  --widen F          factor on the fitted noise (default 1.5)\n"
    "  --sire-margin F    for a dam without haplotypes, the runner-up shares at least F\n"
    "                     less of her progeny's maternal haplotypes (default 0.08)\n"
    "  --passes N         then at most N runs of tavrel on the suggested pedigree, adopting\n"
    "                     the sires of such dams that its verdicts add or fix (default 0)\n"
    "  --votes N          progeny whose verdicts must propose a dam's sire (default 2)\n"
    "  --tavrel PATH      the tavrel program (default: the one beside tavrel-repair)\n"
    "  --scratch DIR      scratch directory of those runs (default WORKDIR/repair.scratch)\n"
    "  --keep-scratch     keep it afterwards\n"
    "  --help, --version\n"
    "Exit status: 0 done; 2 bad command line; 4 an output could not be written; 5 the\n"
    "run of tavrel failed; otherwise tavrel's own status for bad input.\n";

namespace {

// Accepts a value only when tools::to_int64 reads it and it lies in lo..1000000. The upper bound
// keeps the narrowing cast within int range, and out is left unchanged on failure. For example,
// "0" for --threads (lo 1) is refused.
bool to_int(const std::string& v, int lo, int& out) {
  int64_t x = 0;
  if (!tools::to_int64(v, x) || x < lo || x > 1000000) return false;
  out = static_cast<int>(x);
  return true;
}

bool to_real(const std::string& v, double lo, double hi, double& out) {
  double x = 0;
  // The negated test also refuses NaN, for which every comparison is false. Both bounds are
  // inclusive, so --tail 0.5 passes while 0 fails against its lower bound of 1e-300.
  if (!tools::to_double(v, x) || !(x >= lo && x <= hi)) return false;
  out = x;
  return true;
}

}  // namespace

bool parse_options(int argc, char** argv, Options& o, std::string& err) {
  tools::ParsedArgs a;
  if (!tools::parse_args(argc, argv,
                         {{"threads", true}, {"min-gap", true}, {"margin", true}, {"tail", true}, {"widen", true},
                          {"sire-margin", true}, {"passes", true}, {"votes", true}, {"tavrel", true}, {"scratch", true},
                          {"keep-scratch", false}},
                         a, err)) {
    return false;
  }
  o.help = a.help;
  o.version = a.version;
  // Each name is compared with every option in turn and matches at most one branch. ok stays true
  // for --tavrel, --scratch and --keep-scratch, whose values are not checked.
  for (const auto& [name, v] : a.opts) {
    bool ok = true;
    int gap = 0;
    if (name == "threads") ok = to_int(v, 1, o.threads);
    if (name == "min-gap") {
      // One --min-gap sets the birth-date spacing of the scan, the mgs runs and the grandsire test
      // alike, so all three use the same gap.
      ok = to_int(v, 0, gap);
      o.scan.gap_days = gap;
      o.mgs.gap_days = gap;
      o.grandsire.gap_days = gap;
    }
    if (name == "margin") ok = to_real(v, 0.0, 1.0, o.decide.margin);
    if (name == "tail") ok = to_real(v, 1e-300, 0.5, o.tail);
    if (name == "widen") ok = to_real(v, 1.0, 100.0, o.widen);
    if (name == "sire-margin") ok = to_real(v, 0.0, 1.0, o.grandsire.margin);
    if (name == "passes") ok = to_int(v, 0, o.mgs.passes);
    if (name == "votes") ok = to_int(v, 1, o.mgs.min_votes);
    if (name == "tavrel") o.mgs.tavrel = v;
    if (name == "scratch") o.mgs.scratch = v;
    if (name == "keep-scratch") o.mgs.keep_scratch = true;
    if (!ok) {
      err = "--" + name + ": not a valid value: " + v;
      return false;
    }
  }
  // Checked only after every option value has been accepted, so a bad value is reported before a
  // surplus directory.
  if (a.positional.size() > 1) {
    err = "one working directory only";
    return false;
  }
  // Without a positional argument workdir keeps its default ".".
  if (!a.positional.empty()) o.workdir = a.positional.front();
  return true;
}

}  // namespace trep
