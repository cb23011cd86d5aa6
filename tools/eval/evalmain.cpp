// tavrel-eval: compares tavrel's reports in a finished working directory with the
// simulator's truth file; prints a table per kind of verdict and writes an SVG figure
// of the parent-check percentages.
#include <cstdio>
#include <string>
#include <vector>

#include "common/args.h"
#include "common/outbuf.h"
#include "eval/figure.h"
#include "eval/pedscore.h"
#include "eval/tally.h"

namespace {

const char kUsage[] =
    "usage: tavrel-eval [--truth FILE] [--svg FILE] [--pedigree FILE ...] [WORKDIR]\n"
    "Reads the truth file (default WORKDIR/../truth.txt) and tavrel's reports, hap.found\n"
    "and hap.Xseg in WORKDIR (default .); prints right, wrong and missed verdicts with\n"
    "precision and recall, and writes the check-percentage figure (default\n"
    "WORKDIR/../checks.svg).\n"
    "With --pedigree (repeatable), scores each pedigree file (e.g. pedigree.suggested)\n"
    "beside the recorded pedigree against the truth instead: true parents kept, wrong\n"
    "parents removed or replaced, parents found, sires of dams without haplotypes.\n"
    "  -h, --help   this text;  --version   the version\n";

// Exit statuses: 2 for bad arguments, 3 for unreadable inputs, 4 for output that cannot be
// written.
[[noreturn]] void die(int status, const std::string& msg) {
  std::fprintf(stderr, "tavrel-eval: %s\n", msg.c_str());
  std::exit(status);
}

// The recorded pedigree taken from the truth file comes first, then each --pedigree file in
// command-line order; each is scored against the truth and all are printed in one table. Any read
// failure ends the process with status 3.
int score_pedigrees(const std::string& truth, const std::vector<std::string>& paths) {
  teval::Truth t;
  std::string err;
  if (!teval::read_truth(truth, t, err)) die(3, err);
  std::vector<teval::PedParents> peds{teval::recorded_pedigree(t)};
  for (const std::string& p : paths) {
    teval::PedParents x;
    if (!teval::read_pedigree(p, t, x, err)) die(3, err);
    peds.push_back(std::move(x));
  }
  std::vector<std::vector<teval::PedRow>> rows;
  for (const teval::PedParents& p : peds) rows.push_back(teval::score_pedigree(t, p));
  teval::print_pedigree_table(peds, rows, stdout);
  return std::fflush(stdout) == 0 ? 0 : 4;
}

}  // namespace

int main(int argc, char** argv) {
  tools::ParsedArgs args;
  std::string err;
  if (!tools::parse_args(argc, argv, {{"truth", true}, {"svg", true}, {"pedigree", true}}, args, err)) {
    die(2, err + "\n" + kUsage);
  }
  // Help and version end the process here, before any file is read.
  tools::help_or_version(args, "tavrel-eval", kUsage);
  std::string dir = ".", truth, svg;
  std::vector<std::string> peds;
  // A repeated --truth or --svg keeps the last value; --pedigree values accumulate.
  for (const auto& [name, v] : args.opts) {
    if (name == "truth") truth = v;
    if (name == "svg") svg = v;
    if (name == "pedigree") peds.push_back(v);
  }
  if (args.positional.size() > 1) die(2, std::string("one working directory only\n") + kUsage);
  if (!args.positional.empty()) dir = args.positional.front();
  // Defaults sit one level above the working directory: "run/w" gives "run/w/../truth.txt" and
  // "run/w/../checks.svg".
  if (truth.empty()) truth = dir + "/../truth.txt";
  if (svg.empty()) svg = dir + "/../checks.svg";

  teval::Truth t;
  // With --pedigree, reading the reports and drawing the figure are skipped entirely.
  if (!peds.empty()) return score_pedigrees(truth, peds);
  teval::Genomes g;
  std::vector<teval::ReportLine> lines;
  // The reads stop at the first failure, leaving its message in err; both report files append to
  // the same list of lines.
  if (!teval::read_truth(truth, t, err) || !teval::read_genomes(dir, t, g, err) ||
      !teval::read_report(dir + "/bestmatches", t, lines, err) ||
      !teval::read_report(dir + "/bestmatchesEXTRA", t, lines, err)) {
    die(3, err);
  }
  const teval::EvalResult r = teval::evaluate(t, g, lines);
  teval::print_table(r, stdout);
  tools::OutBuf f;
  // The table has already been printed when the figure is written, so a failure here exits with
  // status 4 after that output.
  if (!f.open(svg)) die(4, f.error());
  f.text(teval::check_figure(r));
  if (!f.close()) die(4, f.error());
  std::printf("\nfigure: %s\n", svg.c_str());
  return std::fflush(stdout) == 0 ? 0 : 4;
}
