/*
 * Runs the whole repair in a fixed order and prints its summary. run_repair loads the population,
 * fits the calibration on the recorded parents, builds candidate sets for each sex, and scans and
 * decides the parents. It applies those decisions to a Suggested copy of the recorded parents.
 * grandsire_test then works on that suggested pedigree, and its decisions are applied on top and
 * appended. quote_tavrel attaches tavrel's verdicts, and mgs_passes may run tavrel further. Only
 * then are the two files written and the summary and timings printed.
 */
#include "repair/repair.h"

#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "repair/grandsire.h"
#include "repair/sets.h"
#include "repair/output.h"
#include "repair/verdicts.h"

namespace trep {

namespace {

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// tavrel's verdicts about the same animal and role, from the reports in the
// working directory when a run left them there (parents in bestmatchesEXTRA,
// grandsires in bestmatches); for the sire of a dam without
// haplotypes, the maternal grandsire verdict of her first genotyped progeny.
void quote_tavrel(const Population& p, const Suggested& s, const std::string& dir, std::vector<Decision>& ds) {
  // Both report files feed one index. When neither yields a verdict there is nothing to quote.
  VerdictIndex idx;
  index_verdicts(read_verdicts(dir + "/bestmatchesEXTRA"), idx);
  index_verdicts(read_verdicts(dir + "/bestmatches"), idx);
  if (idx.empty()) return;
  std::vector<int32_t> first(static_cast<size_t>(p.st.nfile) + 1, 0);  // by dam row
  // Rows are walked from last to first, so the value left is the lowest genotyped row whose
  // suggested dam is d. For example, progeny at rows 12 and 40 give first[d] = 12. Only dams
  // within pedigree.file are indexed.
  for (int32_t a = p.st.nfile; a >= 1; --a) {
    const int32_t d = p.row_of(s.parent[kDam][static_cast<size_t>(a)]);
    if (d > 0 && d <= p.st.nfile && p.st.genoidx(a) > 0) first[static_cast<size_t>(d)] = a;
  }
  for (Decision& d : ds) {
    // Pass-0 decisions quote the animal's own verdicts. Later-pass decisions concern a dam's sire
    // and quote her first genotyped progeny's MGS verdict, left empty when she has none.
    if (d.pass == 0) {
      d.tavrel = verdict_text(idx, trim(p.st.animid(d.row)), d.role == kSire ? "SIRE PGS" : "DAM1 DAM3 DAM4");
    } else if (const int32_t a = first[static_cast<size_t>(d.row)]; a > 0) {
      d.tavrel = verdict_text(idx, trim(p.st.animid(a)), "MGS");
    }
  }
}

void summary(std::FILE* out, const Population& p, const Calibration& cal, const GrandsireFit& gfit,
             const std::vector<Decision>& ds, int runs, int passes) {
  int64_t tested = 0;
  // Counts genotyped indexes whose row lies in pedigree.file, leaving out priors rows.
  for (int32_t g = 1; g <= p.st.ngeno; ++g) {
    const int32_t r = p.st.grow[static_cast<size_t>(g)];
    tested += r > 0 && r <= p.st.nfile;
  }
  std::fprintf(out, "tavrel-repair: %lld genotyped animals tested on %d autosomal segments\n",
               static_cast<long long>(tested), p.n);
  std::fputs(describe(cal).c_str(), out);
  std::fputs(describe(gfit).c_str(), out);
  int64_t c[3][5] = {};
  // Decisions from the passes go to the third table row whatever their role. The action's integer
  // value picks the column, 0 to 4 in the heading's order.
  for (const Decision& d : ds) ++c[d.pass > 0 ? 2 : d.role][static_cast<int>(d.action)];
  std::fprintf(out, "%-28s %9s %9s %9s %9s %9s\n", "", "confirmed", "rejected", "replaced", "added", "ambiguous");
  const char* names[3] = {"sire", "dam", "sire of dams without haps"};
  for (int k = 0; k < 3; ++k) {
    std::fprintf(out, "%-28s %9lld %9lld %9lld %9lld %9lld\n", names[k], static_cast<long long>(c[k][0]),
                 static_cast<long long>(c[k][1]), static_cast<long long>(c[k][2]), static_cast<long long>(c[k][3]),
                 static_cast<long long>(c[k][4]));
  }
  if (passes > 0) {
    std::fprintf(out, "grandsire passes: %d run%s of tavrel (at most %d)\n", runs, runs == 1 ? "" : "s", passes);
  }
}

}  // namespace

int run_repair(const Options& o, const char* self, std::FILE* out) {
  const auto t0 = std::chrono::steady_clock::now();
  // By default the OpenMP maximum is used, capped at 10; an explicit --threads is not capped.
  const int threads = o.threads > 0 ? o.threads : std::min(omp_get_max_threads(), 10);
  omp_set_num_threads(threads);
  // Progress is shown only when standard error is a terminal.
  const bool progress = ::isatty(2) != 0;

  Population p;
  load_population(o.workdir, p);
  const double t_load = seconds_since(t0);

  const auto t1 = std::chrono::steady_clock::now();
  std::vector<Figures> figs;
  // score_recorded also fills figs, which the scan and the decisions read afterwards.
  const Calibration cal = calibrate(score_recorded(p, figs), p.n, o.tail, o.widen);
  SexSets sets[2];
#pragma omp parallel for schedule(static, 1) num_threads(std::min(threads, 2))
  // The two sexes' sets are built side by side, one thread per sex.
  for (int sex = 0; sex < 2; ++sex) build_sets(p, sex == kDam, sets[sex]);
  ScanOptions so = o.scan;
  so.progress = progress;
  // The scan gets the decision margin so that both apply the same --margin.
  so.margin = o.decide.margin;
  scan_candidates(p, sets, cal, so, figs);
  // The dam sets are released once the scan is done; only the sire sets are needed by
  // grandsire_test.
  sets[kDam] = SexSets{};
  std::vector<Decision> ds = decide_all(p, cal, figs, o.decide);
  Suggested sug = recorded_parents(p);
  // The parent decisions are applied before grandsire_test, so it works on the suggested dams
  // rather than the recorded ones.
  apply_decisions(ds, sug);
  const double t_test = seconds_since(t1);

  const auto t2 = std::chrono::steady_clock::now();
  GrandsireOptions go = o.grandsire;
  go.progress = progress;
  GrandsireFit gfit;
  std::vector<Decision> gs = grandsire_test(p, sug, sets[kSire], go, gfit);
  sets[kSire] = SexSets{};
  apply_decisions(gs, sug);
  // Grandsire decisions are appended after the parent decisions, and changes.tsv lists them in
  // that order.
  for (Decision& d : gs) ds.push_back(std::move(d));
  // Runs after both sets of decisions are applied, so the first-progeny lookup follows the
  // suggested dams.
  quote_tavrel(p, sug, o.workdir, ds);
  MgsOptions mo = o.mgs;
  namespace fs = std::filesystem;
  std::error_code ec;
  mo.workdir = fs::absolute(o.workdir, ec).string();
  // The scratch directory defaults to WORKDIR/repair.scratch and is then made absolute like the
  // working directory.
  if (mo.scratch.empty()) mo.scratch = (fs::path(mo.workdir) / "repair.scratch").string();
  mo.scratch = fs::absolute(mo.scratch, ec).string();
  if (mo.tavrel.empty()) mo.tavrel = find_tavrel(self);
  mo.threads = threads;
  mo.progress = progress;
  int runs = 0;
  std::string err;
  // A failure here returns kExitTavrel before any output file is written.
  if (!mgs_passes(p, sug, ds, mo, runs, err)) {
    std::fprintf(stderr, "tavrel-repair: %s\n", err.c_str());
    return kExitTavrel;
  }
  const double t_mgs = seconds_since(t2);

  const std::string dir = o.workdir + "/";
  const auto ids = read_ids(dir + "ids.tsv");
  // pedigree.suggested is written first, so it stays in place when changes.tsv then fails.
  if (!write_pedigree(dir + "pedigree.suggested", p, sug, err) ||
      !write_changes(dir + "changes.tsv", p, ds, ids, err)) {
    std::fprintf(stderr, "tavrel-repair: %s\n", err.c_str());
    return kExitWrite;
  }
  summary(out, p, cal, gfit, ds, runs, o.mgs.passes);
  std::fprintf(out, "wrote %spedigree.suggested and %schanges.tsv\n", dir.c_str(), dir.c_str());
  std::fprintf(out, "time (s): reading %.2f, strict test %.2f, grandsire passes %.2f, total %.2f, %d threads\n", t_load,
               t_test, t_mgs, seconds_since(t0), threads);
  // A failed flush of the summary also counts as a write failure.
  return std::fflush(out) == 0 ? 0 : kExitWrite;
}

}  // namespace trep
