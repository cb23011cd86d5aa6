// tavrel-import: from phased genotypes (VCF/BCF) and a herd-book pedigree table to a
// working directory that tavrel runs in.
#include <omp.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "common/outbuf.h"
#include "import/animals.h"
#include "import/errors.h"
#include "import/genotypes.h"
#include "import/log.h"
#include "import/options.h"
#include "import/outdir.h"
#include "import/writefiles.h"

using namespace timp;

namespace {

// Opens `path`, lets `fill` write it, and closes it; throws WriteError on any failure.
template <class Fill>
void write_file(const std::string& path, Fill fill) {
  tools::OutBuf f;
  if (!f.open(path)) throw WriteError(f.error());
  fill(f);
  // The result of close is checked as well as open, so a failure that shows only on closing still
  // throws.
  if (!f.close()) throw WriteError(f.error());
}

// The earlier run's files for tavrel's rerun: its pedigree.file, hap.found and
// hap.filled as they are (their numbers are this import's), and hap.listpriors the
// same as the new hap.list, since the rerun reads its catalogue from hap.listpriors
// alone and that must hold the new haplotypes' numbers as well as the earlier ones.
void write_priors(const StagedDir& d, const Earlier& e, const Genotypes& g) {
  // copy_file is given an error code, so it does not throw; each failure is turned into a
  // WriteError that names both paths.
  for (const PriorsCopy& c : kPriorsCopies) {
    std::error_code ec;
    std::filesystem::copy_file(e.file(c.from), d.file(c.to), ec);
    if (ec) throw WriteError("cannot copy " + e.file(c.from) + " to " + d.file(c.to) + ": " + ec.message());
  }
  write_file(d.file("hap.listpriors"), [&](tools::OutBuf& f) { write_haplist(f, g.segs, g.order); });
}

// Every file goes into the staged directory, and nothing shows under the output name until commit;
// import.log is written from the log as it stands, which already holds main's rerun note.
void write_all(const StagedDir& d, const Herd& h, const Genotypes& g, const ImportOptions& o, const ImportLog& log) {
  write_file(d.file("pedigree.file"), [&](tools::OutBuf& f) { write_pedigree_file(f, h.ped, h.num, h.animals); });
  write_file(d.population(), [&](tools::OutBuf& f) { write_population(f, h.population, h.animals); });
  write_file(d.file("hap.list"), [&](tools::OutBuf& f) { write_haplist(f, g.segs, g.order); });
  // first_x is the number of the first X-specific segment, which is all hap.Xseg records.
  write_file(d.file("hap.Xseg"), [&](tools::OutBuf& f) { write_xseg(f, g.first_x); });
  write_file(d.file("segments.txt"), [&](tools::OutBuf& f) { write_segments(f, g.segs, g.order); });
  write_file(d.file("hap.found"), [&](tools::OutBuf& f) { write_found(f, g.segs, g.order, g.numbers, o.maternal_first); });
  write_file(d.file("hap.filled"), [&](tools::OutBuf& f) { write_filled(f, g.numbers, g.imputed); });
  write_file(d.file("clone.keys"), [&](tools::OutBuf& f) { write_clonekeys(f, h.clones); });
  write_file(d.file("ids.tsv"), [&](tools::OutBuf& f) { write_ids(f, h.animals); });
  write_file(d.file("import.log"), [&](tools::OutBuf& f) { f.text(log.text()); });
}

// The settings go into the log as uncounted notes, so they head import.log before any counted
// item.
void settings_notes(const ImportOptions& o, ImportLog& log) {
  log.note(std::string("tavrel-import ") + TAVREL_VERSION);
  log.note("genotypes: " + o.vcf);
  log.note("pedigree: " + o.pedigree + (o.fam ? " (.fam)" : ""));
  if (!o.population.empty()) log.note("population: " + o.population);
  if (!o.earlier.empty()) {
    log.note("earlier import: " + o.earlier + " (its animal numbers, segments and haplotype numbers go on)");
  } else {
    // The segment source is noted only without --earlier, because parse_options refuses --segments
    // and --markers together with it.
    log.note(o.segments.empty() ? "segments: " + std::to_string(o.markers) + " markers each" : "segments: " + o.segments);
  }
  if (!o.imputed.empty()) log.note("imputed only: " + o.imputed);
  if (!o.clones.empty()) log.note("clone groups: " + o.clones);
}

// What the import took over from the earlier one.
std::string earlier_note(const Earlier& e, const Herd& h, const Genotypes& g) {
  const int64_t old = static_cast<int64_t>(e.orig.size());
  int64_t kept = 0, fresh = 0;
  // The earlier animals hold numbers 1 to old, so each entry of h.num at most old counts as a kept
  // one.
  for (int64_t n : h.num) kept += n <= old;
  for (size_t k = 0; k < g.order.size(); ++k) {
    // Segment k in output order pairs with the earlier catalogue e.cats[k], and the numbers beyond
    // its allele count are new; e.g. 12 numbered strings against 9 earlier ones gives 3.
    fresh += static_cast<int64_t>(g.segs[g.order[k]].count.size() - e.cats[k].alleles.size());
  }
  return "rerun of " + e.dir + ": " + std::to_string(kept) + " of its " + std::to_string(old) +
         " animals in this pedigree, new animals numbered from " + std::to_string(old + 1) +
         ", haplotypes new to their segment: " + std::to_string(fresh) +
         " (numbered after the earlier ones); pedigree.priors, hap.listpriors, hap.foundpriors and hap.filledpriors written";
}

}  // namespace

int main(int argc, char** argv) {
  ImportOptions o = parse_options(argc, argv);
  // A threads value of 0 means none was given: the processor count is used, at least 1 and at most
  // 8.
  if (o.threads == 0) o.threads = std::min(8, std::max(1, omp_get_num_procs()));
  omp_set_num_threads(o.threads);
  const auto t0 = std::chrono::steady_clock::now();
  ImportLog log;
  settings_notes(o, log);
  try {
    // The staged directory is made before any input is read, so an occupied or unwritable output
    // fails first; on any throw its destructor removes the temporary files, and DIR stays as it
    // was.
    StagedDir dir(o.out, o.force);
    std::unique_ptr<Earlier> earlier;
    if (!o.earlier.empty()) earlier = std::make_unique<Earlier>(read_earlier(o.earlier));
    // read_genotypes takes the herd, so the pedigree is read first.
    const Herd h = read_herd(o, earlier.get(), log);
    const Genotypes g = read_genotypes(o, h, earlier.get(), log);
    if (earlier) log.note(earlier_note(*earlier, h, g));
    write_all(dir, h, g, o, log);
    // The priors files go into the same staged directory after the main files and before commit,
    // so they appear together with them.
    if (earlier) write_priors(dir, *earlier, g);
    // commit throws InputError when a rename fails, so that failure exits with kExitInput below.
    dir.commit();
    // The rerun note reaches standard error only once commit has succeeded.
    if (earlier && !o.quiet) std::fprintf(stderr, "tavrel-import: %s\n", earlier_note(*earlier, h, g).c_str());
    if (!o.quiet) {
      const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      std::fprintf(stderr,
                   "tavrel-import: %s: %d pedigree records, %zu genotyped animals, %lld markers of %lld records in "
                   "%zu segments (%zu X-specific); %.1f s\n",
                   o.out.c_str(), h.ped.rows(), g.numbers.size(), static_cast<long long>(g.markers),
                   static_cast<long long>(g.records), g.segs.size(), g.segs.size() - static_cast<size_t>(g.first_x - 1), secs);
      if (!h.ped.has_dates) {
        std::fprintf(stderr, "tavrel-import: %s gives no birth dates: tavrel will only check the recorded parents\n",
                     o.pedigree.c_str());
      }
      // summary() is empty when no kind was counted, and then "nothing" is printed in its place.
      std::fprintf(stderr, "tavrel-import: passed over or changed (listed in %s/import.log):\n%s", o.out.c_str(),
                   log.summary().empty() ? "  nothing\n" : log.summary().c_str());
    }
  } catch (const InputError& e) {
    std::fprintf(stderr, "tavrel-import: %s\n", e.what());
    return kExitInput;
  } catch (const WriteError& e) {
    std::fprintf(stderr, "tavrel-import: %s\n", e.what());
    return kExitWrite;
  }
  return 0;
}
