// tavrel-sim: writes a complete working directory for tavrel from a simulated
// livestock population, and a truth file that tavrel never reads.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/args.h"
#include "sim/files.h"
#include "sim/haplotypes.h"
#include "sim/plink.h"
#include "sim/vcf.h"

namespace fs = std::filesystem;
using namespace tsim;

namespace {

// Exit status 2 is used for any option error (through usage_error), and 4 for any failure to
// create the directory or to open, close or write an output file.
constexpr int kExitUsage = 2;
constexpr int kExitWrite = 4;

const char kUsage[] =
    "usage: tavrel-sim [options]\n"
    "Writes a working directory for tavrel from a simulated population: pedigree.file,\n"
    "../pedigrees.txt, hap.list, hap.Xseg, hap.found, hap.filled, clone.keys, and with\n"
    "--priors pedigree.priors, hap.listpriors, hap.foundpriors, hap.filledpriors (the\n"
    "earlier run: every animal born before the last year). Without --priors, priors files\n"
    "left in the directory by an earlier simulation are removed.\n"
    "  --out DIR            working directory (default work)\n"
    "  --truth FILE         truth file (default DIR/../truth.txt)\n"
    "  --seed N             random seed (default 1); the same seed gives the same files\n"
    "  --animals N          records of pedigree.file (default 20000)\n"
    "  --genotyped F        share of them with haplotypes (default 0.2)\n"
    "  --generations N      generations of about five years (default 6)\n"
    "  --autosomal N        autosomal segments (default 570)\n"
    "  --xsegments N        X-specific segments (default 30)\n"
    "  --seglen N           mean alleles per segment (default 50)\n"
    "  --wrong-sire R       wrong sires per record (default 0.05)\n"
    "  --wrong-dam R        wrong dams per record (default 0.02)\n"
    "  --missing-sire R     missing sires per record (default 0.03)\n"
    "  --missing-dam R      missing dams per record (default 0.03)\n"
    "  --missing-mgs R      dams whose own sire is left out (default 0.05)\n"
    "  --noise R            imputation noise per haplotype number (default 0.002)\n"
    "  --recomb R           crossovers inside a segment per meiosis (default 0.001)\n"
    "  --imputed R          genotyped animals with imputed haplotypes only (default 0.05)\n"
    "  --clones N           clone groups (default about one per 1,000 genotyped)\n"
    "  --priors             also write the earlier run's files for a rerun\n"
    "  --plink PREFIX       also write the genotyped animals' genotypes, from the allele\n"
    "                       strings of their two haplotypes, as PLINK 1 text files\n"
    "                       PREFIX.ped and PREFIX.map (29 autosomes and X), e.g. for\n"
    "                       plink2 --cow --pedmap PREFIX --make-king-table\n"
    "  --vcf PREFIX         also write what tavrel-import reads: the genotyped animals'\n"
    "                       phased genotypes PREFIX.vcf.gz (positions as in --plink, a\n"
    "                       male's X haploid), PREFIX.pedigree.csv and\n"
    "                       PREFIX.population.csv (dates YYYY-MM-DD), PREFIX.imputed.txt,\n"
    "                       PREFIX.clones.txt and PREFIX.segments.txt; importing them\n"
    "                       with these lists and segments gives tavrel the same reports\n"
    "  --quiet              no summary\n"
    "  -h, --help           this text\n"
    "  --version            the version\n";

// Prints the message, then the whole usage text, and exits with status 2. Being noreturn lets the
// validating lambdas in parse call it on a bad value without returning anything afterwards.
[[noreturn]] void usage_error(const std::string& msg) {
  std::fprintf(stderr, "tavrel-sim: %s\n%s", msg.c_str(), kUsage);
  std::exit(kExitUsage);
}

// Copies each given option into p, validating as it goes. Every bad value ends the program through
// usage_error, so this only ever returns true, and main's early return on false is never taken.
bool parse(int argc, char** argv, SimParams& p) {
  // The flag beside each name says whether the option takes a value. Only priors and quiet are
  // bare switches.
  const std::vector<tools::OptionDef> options = {
      {"out", true},        {"truth", true},        {"seed", true},         {"animals", true},
      {"genotyped", true},  {"generations", true},  {"autosomal", true},    {"xsegments", true},
      {"seglen", true},     {"wrong-sire", true},   {"wrong-dam", true},    {"missing-sire", true},
      {"missing-dam", true}, {"missing-mgs", true}, {"noise", true},        {"recomb", true},
      {"imputed", true},    {"clones", true},       {"priors", false},      {"quiet", false},
      {"plink", true},      {"vcf", true}};
  tools::ParsedArgs args;
  std::string err;
  if (!tools::parse_args(argc, argv, options, args, err)) usage_error(err);
  tools::help_or_version(args, "tavrel-sim", kUsage);
  if (!args.positional.empty()) usage_error("unexpected argument " + args.positional.front());
  // Rejects text that is not an integer as well as values outside [lo, hi]. For example,
  // --generations 41 stops with "needs a whole number from 1 to 40".
  auto integer = [](const std::string& name, const std::string& v, int64_t lo, int64_t hi) {
    int64_t x = 0;
    if (!tools::to_int64(v, x) || x < lo || x > hi) {
      usage_error("--" + name + " needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    }
    return x;
  };
  // The test is written as !(x >= 0 && x <= 1) so that a NaN is rejected too, because every
  // comparison with NaN is false.
  auto rate = [](const std::string& name, const std::string& v) {
    double x = 0;
    if (!tools::to_double(v, x) || !(x >= 0.0 && x <= 1.0)) usage_error("--" + name + " needs a number from 0 to 1");
    return x;
  };
  for (const auto& [name, v] : args.opts) {
    if (name == "out") p.out = v;
    if (name == "truth") p.truth = v;
    // The range starts at 0, so the cast to unsigned never wraps a negative seed.
    if (name == "seed") p.seed = static_cast<uint64_t>(integer(name, v, 0, INT64_MAX));
    if (name == "animals") p.animals = integer(name, v, 1, 50000000);
    if (name == "genotyped") p.genotyped = rate(name, v);
    if (name == "generations") p.generations = static_cast<int>(integer(name, v, 1, 40));
    if (name == "autosomal") p.autosomal = static_cast<int>(integer(name, v, 1, 20000));
    if (name == "xsegments") p.xsegs = static_cast<int>(integer(name, v, 0, 5000));
    if (name == "seglen") p.seglen = static_cast<int>(integer(name, v, 4, 7999));
    if (name == "wrong-sire") p.wrong_sire = rate(name, v);
    if (name == "wrong-dam") p.wrong_dam = rate(name, v);
    if (name == "missing-sire") p.missing_sire = rate(name, v);
    if (name == "missing-dam") p.missing_dam = rate(name, v);
    if (name == "missing-mgs") p.missing_mgs = rate(name, v);
    if (name == "noise") p.noise = rate(name, v);
    if (name == "recomb") p.recomb = rate(name, v);
    if (name == "imputed") p.imputed = rate(name, v);
    if (name == "clones") p.clones = static_cast<int>(integer(name, v, 0, 1000000));
    if (name == "priors") p.priors = true;
    if (name == "plink") {
      if (v.empty()) usage_error("--plink needs a file name prefix");
      p.plink = v;
    }
    if (name == "vcf") {
      if (v.empty()) usage_error("--vcf needs a file name prefix");
      p.vcf = v;
    }
    if (name == "quiet") p.quiet = true;
  }
  // Sire and dam rates are checked as pairs because the wrong and missing rates are shares of the
  // same records. For example, --wrong-sire 0.6 with --missing-sire 0.5 is refused even though
  // each is within 0 to 1.
  if (p.wrong_sire + p.missing_sire > 1.0) usage_error("--wrong-sire and --missing-sire add up to more than 1");
  if (p.wrong_dam + p.missing_dam > 1.0) usage_error("--wrong-dam and --missing-dam add up to more than 1");
  return true;
}

// Opens and closes output buffers so that any failure is printed and ends the run with status 4. A
// successful open also records the buffer's address in all.
struct Outputs {
  std::vector<tools::OutBuf*> all;
  tools::OutBuf& open(tools::OutBuf& f, const fs::path& path) {
    if (!f.open(path.string())) {
      std::fprintf(stderr, "tavrel-sim: %s\n", f.error().c_str());
      std::exit(kExitWrite);
    }
    all.push_back(&f);
    return f;
  }
  // A failed close is handled like a failed open: the buffer's error text is printed, then the
  // program exits with status 4.
  void close(tools::OutBuf& f) {
    if (!f.close()) {
      std::fprintf(stderr, "tavrel-sim: %s\n", f.error().c_str());
      std::exit(kExitWrite);
    }
  }
};

}  // namespace

// Works in a fixed order: pedigree and truth files first, then the catalogue and the PLINK map,
// then the bred haplotype files, then the catalogue lists, and finally the VCF export. Buffers are
// closed at the end of their block, before the next stage starts.
int main(int argc, char** argv) {
  SimParams p;
  if (!parse(argc, argv, p)) return 0;
  // Start time for the elapsed seconds in the summary.
  const auto t0 = std::chrono::steady_clock::now();
  const fs::path dir(p.out);
  std::error_code ec;
  // The error_code overload reports failure through ec instead of throwing, so a directory that
  // cannot be created becomes a message and status 4.
  fs::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "tavrel-sim: cannot create %s: %s\n", p.out.c_str(), ec.message().c_str());
    return kExitWrite;
  }
  // By default the truth file sits beside ../pedigrees.txt, outside the working directory that
  // tavrel reads.
  const fs::path truth = p.truth.empty() ? dir / ".." / "truth.txt" : fs::path(p.truth);
  // Priors files left over from an earlier simulation would otherwise be read together with this
  // run's files. A removal failure, such as the file not existing, is ignored.
  if (!p.priors) {
    for (const char* f : {"pedigree.priors", "hap.listpriors", "hap.foundpriors", "hap.filledpriors"}) {
      fs::remove(dir / f, ec);
    }
  }

  Population pop;
  simulate_pedigree(p, pop);
  // Birth-date cutoff of the earlier run, in yyyymmdd form: 1 January of the last year. For
  // example, last_year 2024 gives 20240101, so animals born before that date go into the priors
  // files. The value is 0 without --priors.
  const int32_t priors_before = p.priors ? pop.last_year * 10000 + 101 : 0;

  Outputs out;
  {
    tools::OutBuf ped, popfile, keys, tr, pedpriors;
    out.open(ped, dir / "pedigree.file");
    out.open(popfile, dir / ".." / "pedigrees.txt");
    out.open(keys, dir / "clone.keys");
    out.open(tr, truth);
    if (p.priors) out.open(pedpriors, dir / "pedigree.priors");
    // The priors pedigree buffer is passed only when it was opened; otherwise write_pedigrees gets
    // nullptr.
    write_pedigrees(pop, priors_before, ped, popfile, keys, p.priors ? &pedpriors : nullptr);
    write_truth(p, pop, tr);
    out.close(ped);
    out.close(popfile);
    out.close(keys);
    out.close(tr);
    if (p.priors) out.close(pedpriors);
  }

  Catalogue cat;
  // The catalogue has its own generator built from the same seed, so a given seed always gives the
  // same catalogue.
  tools::Rng catrng(p.seed, 3);
  cat.build(p, catrng);
  if (!p.plink.empty()) {
    tools::OutBuf map;
    // The map needs only the catalogue, so it is written before any haplotypes are bred.
    out.open(map, p.plink + ".map");
    write_plink_map(cat, map);
    out.close(map);
  }
  HapStats stats;
  // vcfhaps lives outside the breeding block because write_vcf_export reads it after that block's
  // files are closed.
  VcfHaps vcfhaps;
  {
    HapFiles hf;
    // Only with --vcf does breeding get somewhere to keep the phased haplotypes for the export.
    if (!p.vcf.empty()) hf.vcf = &vcfhaps;
    hf.priors_before = priors_before;
    if (!p.plink.empty()) out.open(hf.plinkped, p.plink + ".ped");
    out.open(hf.found, dir / "hap.found");
    out.open(hf.filled, dir / "hap.filled");
    if (p.priors) {
      out.open(hf.foundpriors, dir / "hap.foundpriors");
      out.open(hf.filledpriors, dir / "hap.filledpriors");
    }
    // Fills the open haplotype files and the counters in stats that the summary prints.
    breed_haplotypes(p, pop, cat, hf, stats);
    out.close(hf.found);
    out.close(hf.filled);
    if (!p.plink.empty()) out.close(hf.plinkped);
    if (p.priors) {
      out.close(hf.foundpriors);
      out.close(hf.filledpriors);
    }
  }
  {
    // The earlier run's catalogue is the same list: numbers are never reused, and a
    // rerun reads its catalogue from hap.listpriors, so it must hold every number.
    tools::OutBuf list, xseg, listpriors;
    out.open(list, dir / "hap.list");
    write_haplist(cat, list);
    out.close(list);
    if (p.priors) {
      out.open(listpriors, dir / "hap.listpriors");
      write_haplist(cat, listpriors);
      out.close(listpriors);
    }
    // hap.Xseg is written from the catalogue alone, after the haplotype lists.
    out.open(xseg, dir / "hap.Xseg");
    write_xseg(cat, xseg);
    out.close(xseg);
  }

  // The export runs last because it needs both the catalogue and the haplotypes collected during
  // breeding.
  if (!p.vcf.empty()) {
    std::string err;
    if (!write_vcf_export(p.vcf, pop, cat, vcfhaps, err)) {
      std::fprintf(stderr, "tavrel-sim: %s\n", err.c_str());
      return kExitWrite;
    }
  }

  if (!p.quiet) {
    int64_t haps = 0;
    // Catalogue size is the sum of the haplotype counts over all segments.
    for (int32_t s = 0; s < cat.segs(); ++s) haps += cat.seg(s).size();
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The earliest birth year is printed as first_year - 9.
    std::printf("tavrel-sim: %zu animals (born %d to %d), %lld genotyped, %zu records of the population only\n",
                pop.a.size(), pop.first_year - 9, pop.last_year, static_cast<long long>(pop.ngeno),
                pop.outside.size());
    std::printf("tavrel-sim: %d segments (%d X-specific), %lld haplotypes in the catalogue\n", cat.segs(),
                p.xsegs, static_cast<long long>(haps));
    std::printf("tavrel-sim: haplotypes made for %lld animals, at most %lld held at once; %.1f s\n",
                static_cast<long long>(stats.bred), static_cast<long long>(stats.peak_live), secs);
  }
  return 0;
}
