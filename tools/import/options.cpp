/*
 * Turns the command line into ImportOptions: tools::parse_args splits it by the option table, one
 * pass over the parsed options fills the fields, and the checks that need every option run after
 * that pass. Any bad value ends the program through usage_error, which prints the message and then
 * the usage text.
 */
#include "import/options.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/args.h"
#include "import/errors.h"

namespace timp {

namespace {

// Printed after the message of each usage error, and handed to help_or_version for --help.
const char kUsage[] =
    "usage: tavrel-import --vcf FILE --pedigree FILE --out DIR [options]\n"
    "Builds a working directory for tavrel from phased genotypes and a herd-book pedigree:\n"
    "pedigree.file, hap.list, hap.Xseg, hap.found, hap.filled, clone.keys, ids.tsv,\n"
    "segments.txt and import.log in DIR, and the population pedigree DIR/../pedigrees.txt. Then run tavrel\n"
    "in DIR. Animals are numbered 1, 2, ... in pedigree order; an original ID of at most\n"
    "17 characters without blanks, commas or quotes is the identifier tavrel reports,\n"
    "others get TAV and the number (ids.tsv maps number, identifier and original ID).\n"
    "\n"
    "  --vcf FILE          phased genotypes (GT with '|'): VCF, bgzipped VCF or BCF, sorted\n"
    "                      by position within each chromosome; samples named by animal ID\n"
    "  --pedigree FILE     CSV or TSV whose header names the columns animal, sire, dam, sex\n"
    "                      and birth date (other columns ignored); or a PLINK .fam file\n"
    "  --fam               read --pedigree as a .fam file (also when its name ends in .fam);\n"
    "                      it has no birth dates, so every date is 00000000 and tavrel's\n"
    "                      searches for unrecorded parents find no candidate old enough:\n"
    "                      only the recorded parents are checked\n"
    "  --out DIR           the working directory to make\n"
    "  --force             replace DIR (and ../pedigrees.txt) when DIR exists and is not empty\n"
    "  --markers N         markers a segment (default 50)\n"
    "  --segments FILE     segments from a file instead: chromosome, first and last position\n"
    "                      a line; markers outside them are not used\n"
    "  --x-chrom NAME      the X chromosome's name (default X or chrX); its segments come\n"
    "                      after the autosomal ones, a male's haploid X is written on both\n"
    "                      lines; Y and mitochondrial markers are not used\n"
    "  --par FROM-TO       a pseudo-autosomal range of the X (positions, repeatable): its\n"
    "                      markers make autosomal segments\n"
    "  --maternal-first    the VCF's first haplotype is the maternal one (default: the\n"
    "                      first is the paternal one, hap.found's line 1)\n"
    "  --imputed FILE      IDs of animals whose haplotypes come from imputation only, one a\n"
    "                      line (hap.filled code 0; all others 1)\n"
    "  --clones FILE       clone groups, one a line: the key animal's ID, then its clones'\n"
    "  --population FILE   a larger pedigree table for ../pedigrees.txt (default: --pedigree)\n"
    "  --earlier DIR       the output directory of an earlier import (the earlier tavrel run):\n"
    "                      its animals keep their numbers and identifiers, its segments are\n"
    "                      used (the VCF must hold the same markers in each), each segment's\n"
    "                      haplotype numbers go on from its hap.list, and DIR's files become\n"
    "                      pedigree.priors, hap.listpriors, hap.foundpriors and\n"
    "                      hap.filledpriors, so that tavrel searches only the animals with\n"
    "                      new haplotypes; not with --segments or --markers\n"
    "  --max-unknown F     report animals with more than this share of segments with an\n"
    "                      unknown haplotype (default 0.05)\n"
    "  --threads N         threads for decoding and numbering (default: the processors, at\n"
    "                      most 8); the files are the same for any number\n"
    "  --quiet             no progress or summary on standard error\n"
    "  -h, --help          this text\n"
    "  --version           the version\n"
    "Exit status: 0 done, 2 bad command line, 3 bad input (message names the file and line\n"
    "or record; DIR is left as it was), 4 a file could not be written.\n";

// Exits at once with kExitUsage; parse_options runs before main makes the staged directory, so
// nothing has been written yet.
[[noreturn]] void usage_error(const std::string& msg) {
  std::fprintf(stderr, "tavrel-import: %s\n%s", msg.c_str(), kUsage);
  std::exit(kExitUsage);
}

// Accepts v only if tools::to_int64 parses it and lo <= x <= hi; e.g. --markers 0 and --markers
// 10000 are both refused.
int64_t integer(const std::string& name, const std::string& v, int64_t lo, int64_t hi) {
  int64_t x = 0;
  if (!tools::to_int64(v, x) || x < lo || x > hi) {
    usage_error("--" + name + " needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
  }
  return x;
}

// Splits at the first '-', so "100-200" gives {100, 200}; a part that is missing or is not a
// number, a FROM below 1, and a TO below FROM are all refused.
std::pair<int64_t, int64_t> range(const std::string& v) {
  const size_t d = v.find('-');
  int64_t a = 0, b = 0;
  if (d == std::string::npos || !tools::to_int64(v.substr(0, d), a) || !tools::to_int64(v.substr(d + 1), b) || a < 1 || b < a) {
    usage_error("--par needs FROM-TO, two positions with FROM <= TO");
  }
  return {a, b};
}

}  // namespace

ImportOptions parse_options(int argc, char** argv) {
  // The bool tells whether the option takes a value; flags such as --fam and --quiet take none.
  const std::vector<tools::OptionDef> defs = {
      {"vcf", true},     {"pedigree", true}, {"out", true},        {"fam", false},     {"force", false},
      {"markers", true}, {"segments", true}, {"x-chrom", true},    {"par", true},      {"maternal-first", false},
      {"imputed", true}, {"clones", true},   {"population", true}, {"max-unknown", true},
      {"threads", true}, {"quiet", false},     {"earlier", true}};
  tools::ParsedArgs args;
  std::string err;
  if (!tools::parse_args(argc, argv, defs, args, err)) usage_error(err);
  tools::help_or_version(args, "tavrel-import", kUsage);
  // Positional arguments are refused, because every input comes by option.
  if (!args.positional.empty()) usage_error("unexpected argument " + args.positional.front());
  ImportOptions o;
  bool xset = false, cut = false;
  // Each parsed entry is applied in turn: --par and --x-chrom append their values, and every other
  // option assigns its field.
  for (const auto& [name, v] : args.opts) {
    if (name == "vcf") o.vcf = v;
    if (name == "pedigree") o.pedigree = v;
    if (name == "out") o.out = v;
    if (name == "fam") o.fam = true;
    if (name == "force") o.force = true;
    // cut records that the segments were chosen on the command line, even when the value given is
    // the default, so that --earlier can be refused below.
    if (name == "markers" || name == "segments") cut = true;
    if (name == "earlier") o.earlier = v;
    if (name == "markers") o.markers = static_cast<int32_t>(integer(name, v, 1, 9999));
    if (name == "segments") o.segments = v;
    if (name == "x-chrom") {
      // The first --x-chrom clears the names ChromRules starts with, so the given names replace
      // them; each later one adds a name.
      if (!xset) o.chroms.xnames.clear();
      xset = true;
      o.chroms.xnames.push_back(v);
    }
    if (name == "par") o.chroms.par.push_back(range(v));
    if (name == "maternal-first") o.maternal_first = true;
    if (name == "imputed") o.imputed = v;
    if (name == "clones") o.clones = v;
    if (name == "population") o.population = v;
    if (name == "max-unknown") {
      // Writing the test as !(x >= 0 && x <= 1) refuses a NaN as well, since it fails both
      // comparisons.
      if (!tools::to_double(v, o.max_unknown) || !(o.max_unknown >= 0.0 && o.max_unknown <= 1.0)) {
        usage_error("--max-unknown needs a number from 0 to 1");
      }
    }
    // Threads can be 1 to 256 here; a value of 0 arises only when the option is left out, and main
    // turns it into the processor count.
    if (name == "threads") o.threads = static_cast<int>(integer(name, v, 1, 256));
    if (name == "quiet") o.quiet = true;
  }
  if (o.vcf.empty() || o.pedigree.empty() || o.out.empty()) usage_error("--vcf, --pedigree and --out are needed");
  // This check runs after the loop, so it holds whichever order --earlier and --markers come in.
  if (cut && !o.earlier.empty()) usage_error("--earlier takes the segments of the earlier import: leave out --segments and --markers");
  // A name longer than ".fam" that ends in it sets fam too, so --fam is needed only for pedigree
  // files with other names.
  if (o.pedigree.size() > 4 && o.pedigree.compare(o.pedigree.size() - 4, 4, ".fam") == 0) o.fam = true;
  return o;
}

}  // namespace timp
