// tavrel-eval: compares tavrel's reports in a finished working directory with the
// simulator's truth file; prints a table per kind of verdict and writes an SVG figure
// of the parent-check percentages.
#include <cstdio>
#include <string>

#include "common/args.h"
#include "common/outbuf.h"
#include "eval/figure.h"
#include "eval/tally.h"

namespace {

const char kUsage[] =
    "usage: tavrel-eval [--truth FILE] [--svg FILE] [WORKDIR]\n"
    "Reads the truth file (default WORKDIR/../truth.txt) and tavrel's reports, hap.found\n"
    "and hap.Xseg in WORKDIR (default .); prints right, wrong and missed verdicts with\n"
    "precision and recall, and writes the check-percentage figure (default\n"
    "WORKDIR/../checks.svg).\n"
    "  -h, --help   this text;  --version   the version\n";

[[noreturn]] void die(int status, const std::string& msg) {
  std::fprintf(stderr, "tavrel-eval: %s\n", msg.c_str());
  std::exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  tools::ParsedArgs args;
  std::string err;
  if (!tools::parse_args(argc, argv, {{"truth", true}, {"svg", true}}, args, err)) {
    die(2, err + "\n" + kUsage);
  }
  tools::help_or_version(args, "tavrel-eval", kUsage);
  std::string dir = ".", truth, svg;
  for (const auto& [name, v] : args.opts) {
    if (name == "truth") truth = v;
    if (name == "svg") svg = v;
  }
  if (args.positional.size() > 1) die(2, std::string("one working directory only\n") + kUsage);
  if (!args.positional.empty()) dir = args.positional.front();
  if (truth.empty()) truth = dir + "/../truth.txt";
  if (svg.empty()) svg = dir + "/../checks.svg";

  teval::Truth t;
  teval::Genomes g;
  std::vector<teval::ReportLine> lines;
  if (!teval::read_truth(truth, t, err) || !teval::read_genomes(dir, t, g, err) ||
      !teval::read_report(dir + "/bestmatches", t, lines, err) ||
      !teval::read_report(dir + "/bestmatchesEXTRA", t, lines, err)) {
    die(3, err);
  }
  const teval::EvalResult r = teval::evaluate(t, g, lines);
  teval::print_table(r, stdout);
  tools::OutBuf f;
  if (!f.open(svg)) die(4, f.error());
  f.text(teval::check_figure(r));
  if (!f.close()) die(4, f.error());
  std::printf("\nfigure: %s\n", svg.c_str());
  return std::fflush(stdout) == 0 ? 0 : 4;
}
