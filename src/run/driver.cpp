/*
 * Runs tavrel once: sets the thread count, opens every input and report, sizes and fills the
 * pedigree tables, reads the haplotype inputs, runs the search and commits the reports, while one
 * Checks value collects warnings. The phases share one static Store and one static RunFiles and
 * run in the order run() calls them: size_pedigree sets nrec before the tables are created, the
 * pedigree is linked before the haplotypes are read, and both reports get their headers before the
 * search writes to them. A rerun, marked by records in pedigree.priors, reads the priors haplotype
 * files instead and also writes NewAnimPed and NewAnimHap.
 */
#include "run/driver.h"
#include "run/checks.h"

#include <omp.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <ctime>
#include <string>

#include "input/fixedcol.h"
#include "input/hapinput.h"
#include "input/linking.h"
#include "input/pedigree.h"
#include "input/textfile.h"
#include "search/search.h"
#include "store/nhash.h"
#include "store/store.h"
#include "base/tablesize.h"
#include "base/threads.h"
#include "text/console.h"
#include "base/fail.h"
#include "text/outfile.h"
#include "text/statusline.h"

namespace tav {

namespace {

// The priors inputs and the two new-animal files are opened only in a rerun.
struct RunFiles {
  TextFile pedfile, pedpriors, clonekeys, pedigrees, haplist, hapfound, hapfilled, hapxseg;
  OutFile best, extra;
  TextFile haplistpriors, hapfoundpriors, hapfilledpriors;
  OutFile newanimped, newanimhap;
};

// Appends the last two decimal digits of v: 7 gives "07", 123 gives "23".
void two_digits(std::string& s, int v) {
  s.push_back(static_cast<char>('0' + v / 10 % 10));
  s.push_back(static_cast<char>('0' + v % 10));
}

// Writes the local time as MM-DD-YYYY  HHh MMm SSs mmm; the year goes out as two pairs, and 5 ms
// shows as "005".
void say_wall_time() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm t{};
  time_t secs = tv.tv_sec;
  localtime_r(&secs, &t);
  std::string s = " Wall time: ";
  two_digits(s, t.tm_mon + 1);
  s.push_back('-');
  two_digits(s, t.tm_mday);
  s.push_back('-');
  const int year = t.tm_year + 1900;
  two_digits(s, year / 100);
  two_digits(s, year % 100);
  s.append("  ");
  two_digits(s, t.tm_hour);
  s.append("h ");
  two_digits(s, t.tm_min);
  s.append("m ");
  two_digits(s, t.tm_sec);
  s.append("s ");
  const int ms = static_cast<int>(tv.tv_usec / 1000);
  s.push_back(static_cast<char>('0' + ms / 100));
  two_digits(s, ms % 100);
  say(s);
}

// Processor time used by the process, not wall time.
float cpu_seconds() { return static_cast<float>(std::clock()) / static_cast<float>(CLOCKS_PER_SEC); }

bool file_exists(const char* path) {
  struct stat sb {};
  return ::stat(path, &sb) == 0;
}

// By default the smaller of the machine's maximum and 10; an argument is capped at the maximum, so
// "20" on an 8-thread machine gives 8, and a non-number or a count below 1 ends the run with
// kExitUsage.
void choose_threads(int argc, char** argv, int& maxthreads) {
  maxthreads = omp_get_max_threads();
  int nthreads = std::min(maxthreads, 10);
  if (argc < 2) {
    say_text("To control max threads, run with e.g.:    tavrel 20");
    say_empty();
  } else {
    int want = 0;
    if (!parse_thread_arg(argv[1], want) || want < 1) {
      fail(kExitUsage, " tavrel: the thread count must be a positive number, e.g.    tavrel 20");
    }
    say_empty();
    nthreads = std::min(want, maxthreads);
  }
  // The console names the count asked for; a machine that cannot start that many
  // threads runs with fewer (said on standard error), with the same output.
  omp_set_num_threads(usable_threads(nthreads));
  say(FreeLine().text("Maximum number of processors set to   ").num(nthreads));
  say_empty();
}

// Opens the inputs of every run and the two reports.
void open_files(RunFiles& f, Checks& checks) {
  // This is the only input that must already exist; the run ends with status 30 without it, before
  // anything is created.
  if (!file_exists("../pedigrees.txt")) fail(30, " File ../pedigrees.txt is missing");
  // Taken before opening, because open_or_create creates what is absent; pedigree.priors and
  // clone.keys are not in the list, so their absence is not reported.
  const std::vector<std::string> missing =
      missing_inputs({"pedigree.file", "hap.list", "hap.Xseg", "hap.found", "hap.filled"});
  f.pedfile.open_or_create("pedigree.file");
  f.pedpriors.open_or_create("pedigree.priors");
  f.clonekeys.open_or_create("clone.keys");
  f.pedigrees.open_or_create("../pedigrees.txt");
  f.haplist.open_or_create("hap.list");
  f.hapfound.open_or_create("hap.found");
  f.hapfilled.open_or_create("hap.filled");
  f.hapxseg.open_or_create("hap.Xseg");
  f.best.open("bestmatches");
  f.extra.open("bestmatchesEXTRA");
  check_missing(checks, missing);
}

// Counts the pedigree files' records and creates the pedigree tables; with records
// in pedigree.priors (a rerun, returned true) opens the files of the earlier run
// and the new-animal files.
bool size_pedigree(Store& st, RunFiles& f) {
  say_empty();
  say_text("Read pedigree.file to get size of arrays");
  say_empty();
  // Both files are counted before any table exists, since the table size comes from their sum.
  st.nfile = count_pedigree(f.pedfile);
  say(FreeLine().num(st.nfile).text(" records in pedigree.file"));
  st.npriors = count_pedigree(f.pedpriors);
  say(FreeLine().num(st.npriors).text(" records in pedigree.priors"));
  const bool priors = st.npriors >= 1;
  if (priors) {
    f.haplistpriors.open_or_create("hap.listpriors");
    f.hapfoundpriors.open_or_create("hap.foundpriors");
    f.hapfilledpriors.open_or_create("hap.filledpriors");
    f.newanimped.open("NewAnimPed");
    f.newanimhap.open("NewAnimHap");
  }
  // Compared as a subtraction so that the sum of the two counts is never formed.
  if (st.nfile > kMaxRows - st.npriors) {
    fail(kExitInput, " tavrel: pedigree.file and pedigree.priors hold more than " + std::to_string(kMaxRows) +
                         " records together (the largest pedigree the tables hold)");
  }
  st.nrec = st.nfile + st.npriors;
  // Twice the record count is the key capacity passed to nhash.
  st.maxkey = 2 * st.nrec;
  say_empty();
  say_text("Allocate arrays");
  say_empty();
  create_pedigree_tables(st);
  return priors;
}

// The input phase of a large run names its step on the status line (standard error,
// a terminal of its own), so that a minute of reading does not look like a hang.
constexpr int32_t kPhaseLineRecords = 100000;

// show() does nothing unless big is set, so a small run never writes a status line;
// haplotype_phases clears it before the search.
struct PhaseLine {
  StatusLine line;
  bool big = false;
  void show(std::string_view step) {
    if (big) line.show(step);
  }
};

// The phases from reading the pedigree files to the population marks.
void pedigree_phases(Store& st, RunFiles& f, bool priors, Checks& checks, PhaseLine& phase) {
  say_empty();
  say_text("Initialization");
  say_empty();
  say_empty();
  // The hash table is initialised before any record is read.
  nhash(0, kHashInit, st.hashtab.data(), st.maxkey, st.nkeys);
  say_empty();

  // One running row count for both readers, so after pedigree.priors it holds both totals.
  int32_t row = 0;
  say_text("Read pedigree.file");
  say_empty();
  phase.show("reading pedigree.file");
  read_pedigree_file(st, f.pedfile, row);
  say(FreeLine().num(row).text(" records read from pedigree file"));
  say_empty();
  say_text("Read pedigree.priors");
  say_empty();
  // pedigree.priors is always read, but its step is named only in a rerun.
  if (priors) phase.show("reading pedigree.priors");
  read_pedigree_priors(st, f.pedpriors, row);
  say(FreeLine().num(row).text(" records read from pedigree file and pedigree priors"));
  say_empty();

  say_text("Hash parents and write all new pedigree animals");
  say_empty();
  phase.show("linking parents and progeny");
  // New pedigree animals are written only in a rerun; the late links found here feed
  // check_pedigree.
  const LateParents late = link_parents(st, priors ? &f.newanimped : nullptr);
  build_progeny_lists(st);
  phase.show("reading ../pedigrees.txt");
  mark_population(st, f.pedigrees);
  // Runs after linking, so the parent links and the dropped late links are known.
  check_pedigree(checks, st, late);
}

// The phases from the haplotype list to the clone keys.
void haplotype_phases(Store& st, RunFiles& f, bool priors, Checks& checks, PhaseLine& phase) {
  say_empty();

  say_text("Read haplotype list");
  say_empty();
  phase.show(priors ? "reading hap.listpriors" : "reading hap.list");
  // A rerun reads hap.listpriors in place of hap.list.
  read_haplist(st, priors ? f.haplistpriors : f.haplist, f.hapxseg);
  say_empty();

  say_text("Read animal haplotypes");
  say_empty();
  say_empty();
  phase.show(priors ? "reading hap.found and hap.foundpriors" : "reading hap.found");
  read_haplotypes(st, f.hapfound, priors ? &f.hapfoundpriors : nullptr);
  count_homozygosity(st);

  say_text("Read hap.filled");
  say_empty();
  phase.show("reading hap.filled");
  // The count of hap.filled records goes to check_filled.
  const int32_t filled = read_filled(st, f.hapfilled, priors ? &f.hapfilledpriors : nullptr);
  check_filled(checks, st, filled);

  write_report_header(f.best);
  write_report_header(f.extra);

  if (priors) {
    say_empty();
    say_text("Write all new haplotype animals");
    say_empty();
    write_newanimhap(st, f.newanimhap);
  }
  phase.show("reading clone.keys");
  read_clonekeys(st, f.clonekeys);
  // The status line is cleared before the search writes to the console.
  phase.line.clear();
}

// The search over every genotyped animal, its closing lines, and the files finished.
void search_phase(Store& st, RunFiles& f, int maxthreads, float cpu_start, Checks& checks) {
  // The tally of rejected recorded parents from the search feeds check_rejections before the
  // summary lines.
  say_wall_time();
  say_empty();
  say_text("Start threaded loop");
  say_empty();
  int32_t nsearched = 0;
  CheckTally tally;
  run_search(st, f.best, f.extra, nsearched, tally);
  check_rejections(checks, tally);

  say(FreeLine().num(nsearched).text(" records searched for MGS/MGGS"));
  say_empty();
  const float cpu_min = (cpu_seconds() - cpu_start) / 60.0f;
  // The CPU time is printed with maxthreads, the machine's maximum, not the count chosen.
  say(FreeLine().text("CPU time (min):").real(cpu_min).num(maxthreads));
  say_wall_time();
  say_empty();
  // The reports are finished here; commit_reports in run() comes after this.
  f.best.finish();
  f.extra.finish();
  f.newanimped.finish();
  f.newanimhap.finish();
}

}  // namespace

// Only the first two characters count: "123" reads as "12", and a single "8" (second character
// blank or absent) is shifted to "08".
bool parse_thread_arg(const char* arg, int& value) {
  char two[2] = {' ', ' '};
  if (arg[0] != '\0') {
    two[0] = arg[0];
    if (arg[1] != '\0') two[1] = arg[1];
  }
  if (two[1] == ' ') {
    two[1] = two[0];
    two[0] = '0';
  }
  int32_t v = 0;
  if (!fixed_int(std::string_view(two, 2), 1, 2, v)) return false;
  value = v;
  return true;
}

// check_stdout runs before the reports are committed and again after the completion line; the
// return value is the status from finish_checks.
int run(int argc, char** argv, bool refscan) {
  say_text("Output from tavrel");
  say_empty();
  int maxthreads = 1;
  choose_threads(argc, argv, maxthreads);
  const float cpu_start = cpu_seconds();
  say_wall_time();

  static RunFiles files;  // lives until the process ends, like every table
  static Store store;
  store.refscan = refscan;
  Checks checks;
  open_files(files, checks);
  const bool priors = size_pedigree(store, files);
  PhaseLine phase;
  // Status lines are shown only from 100000 records on.
  phase.big = store.nrec >= kPhaseLineRecords;
  pedigree_phases(store, files, priors, checks, phase);
  haplotype_phases(store, files, priors, checks, phase);
  search_phase(store, files, maxthreads, cpu_start, checks);
  check_stdout();
  commit_reports();
  say_text("Program tavrel completed normally");
  check_stdout();
  return finish_checks(checks);
}

}  // namespace tav
