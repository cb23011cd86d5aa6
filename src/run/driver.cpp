#include "run/driver.h"

#include <omp.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "input/fixedcol.h"
#include "input/hapinput.h"
#include "input/linecount.h"
#include "input/linking.h"
#include "input/pedigree.h"
#include "input/textfile.h"
#include "search/search.h"
#include "store/nhash.h"
#include "store/store.h"
#include "base/tablesize.h"
#include "text/console.h"
#include "base/fail.h"
#include "base/held.h"
#include "text/outfile.h"

namespace tav {

namespace {

struct RunFiles {
  TextFile pedfile, pedpriors, clonekeys, pedigrees, haplist, hapfound, hapfilled, hapxseg;
  OutFile best, extra;
  TextFile haplistpriors, hapfoundpriors, hapfilledpriors;
  OutFile newanimped, newanimhap;
};

void two_digits(std::string& s, int v) {
  s.push_back(static_cast<char>('0' + v / 10 % 10));
  s.push_back(static_cast<char>('0' + v % 10));
}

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

float cpu_seconds() { return static_cast<float>(std::clock()) / static_cast<float>(CLOCKS_PER_SEC); }

bool file_exists(const char* path) {
  struct stat sb {};
  return ::stat(path, &sb) == 0;
}

int choose_threads(int argc, char** argv, int& maxthreads) {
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
  omp_set_num_threads(nthreads);
  say(FreeLine().text("Maximum number of processors set to   ").num(nthreads));
  say_empty();
  return nthreads;
}

// The phases from the haplotype list to the clone keys.
void haplotype_phases(Store& st, RunFiles& f, bool priors, Beside& haplist, LineCount& found_lines,
                      LineCount& priors_lines) {
  say_empty();

  say_text("Read haplotype list");
  say_empty();
  if (haplist.started()) {
    haplist.give_out();
  } else {
    read_haplist(st, priors ? f.haplistpriors : f.haplist, f.hapxseg);
  }
  say_empty();

  say_text("Read animal haplotypes");
  say_empty();
  say_empty();
  const int64_t nfound = found_lines.take();
  const int64_t npriors = priors_lines.take();
  read_haplotypes(st, f.hapfound, priors ? &f.hapfoundpriors : nullptr, nfound, npriors);
  count_homozygosity(st);

  say_text("Read hap.filled");
  say_empty();
  read_filled(st, f.hapfilled, priors ? &f.hapfilledpriors : nullptr);

  write_report_header(f.best);
  write_report_header(f.extra);

  if (priors) {
    say_empty();
    say_text("Write all new haplotype animals");
    say_empty();
    write_newanimhap(st, f.newanimhap);
  }
  read_clonekeys(st, f.clonekeys);
}

}  // namespace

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

int run(int argc, char** argv, bool refscan) {
  say_text("Output from tavrel");
  say_empty();
  int maxthreads = 1;
  const int nthreads = choose_threads(argc, argv, maxthreads);
  const float cpu_start = cpu_seconds();
  say_wall_time();

  if (!file_exists("../pedigrees.txt")) fail(30, " File ../pedigrees.txt is missing");

  static RunFiles files;  // lives until the process ends, like every table
  RunFiles& f = files;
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

  static Store store;
  Store& st = store;
  st.refscan = refscan;

  // With threads to spare, one helper counts the haplotype files' lines (which size
  // their tables) and then reads the haplotype list, beside the pedigree phases; the
  // list's lines and failures are held until its place in the run. With an empty
  // pedigree.priors (a first run) the files are known at once, and the helper starts
  // before pedigree.file is counted. (One helper, not one for each: with two
  // processors a third thread would only slow the main thread's pedigree phases.)
  LineCount found_lines, priors_lines;
  Beside haplist;
  auto start_helpers = [&](bool priors) {
    if (nthreads < 2 || haplist.started()) return;
    found_lines.start(f.hapfound, true);
    if (priors) priors_lines.start(f.hapfoundpriors, true);
    TextFile& list = priors ? f.haplistpriors : f.haplist;
    // Without the helper, the list is read in its place and the counts are made
    // when taken.
    haplist.start([&] {
      found_lines.count_now();
      priors_lines.count_now();
      read_haplist(st, list, f.hapxseg);
    });
  };
  if (f.pedpriors.bytes() == 0) start_helpers(false);

  say_empty();
  say_text("Read pedigree.file to get size of arrays");
  say_empty();
  // With threads to spare, the counting pass notes where records begin, and a
  // helper reads the later part of pedigree.file beside the main thread.
  std::vector<RecordStart> pedstarts;
  st.nfile = count_pedigree(f.pedfile, nthreads >= 2 ? &pedstarts : nullptr);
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
  start_helpers(priors);

  if (st.nfile > kMaxRows - st.npriors) {
    fail(kExitInput, " tavrel: pedigree.file and pedigree.priors hold more than " + std::to_string(kMaxRows) +
                         " records together (the largest pedigree the tables hold)");
  }
  st.nrec = st.nfile + st.npriors;
  st.maxkey = 2 * st.nrec;
  say_empty();
  say_text("Allocate arrays");
  say_empty();
  create_pedigree_tables(st);

  say_empty();
  say_text("Initialization");
  say_empty();
  say_empty();
  nhash(0, kHashInit, st.hashtab.data(), st.maxkey, st.nkeys);
  say_empty();

  int32_t row = 0;
  say_text("Read pedigree.file");
  say_empty();
  read_pedigree_file(st, f.pedfile, row, &pedstarts);
  std::vector<RecordStart>().swap(pedstarts);
  say(FreeLine().num(row).text(" records read from pedigree file"));
  say_empty();
  say_text("Read pedigree.priors");
  say_empty();
  read_pedigree_priors(st, f.pedpriors, row);
  say(FreeLine().num(row).text(" records read from pedigree file and pedigree priors"));
  say_empty();

  // With threads to spare, ../pedigrees.txt is read beside the parent linking and
  // the haplotype phases: it only marks progeny heads, which no phase reads before
  // the search, and the marks go on once it is done. The haplotype phases hold
  // their lines and failures meanwhile, so that all come out in the run's order.
  std::vector<uint8_t> named;
  try {
    named.assign(static_cast<size_t>(st.nrec) + 1, 0);
  } catch (const std::bad_alloc&) {
    out_of_memory("population marks");
  }
  Beside population;
  if (haplist.started()) population.start([&] { read_population(st, f.pedigrees, named); });

  say_text("Hash parents and write all new pedigree animals");
  say_empty();
  link_parents(st, priors ? &f.newanimped : nullptr);
  build_progeny_lists(st);
  if (!population.started()) read_population(st, f.pedigrees, named);
  Held later;
  {
    HoldHere hold_if(population.started() ? &later : nullptr);
    try {
      haplotype_phases(st, f, priors, haplist, found_lines, priors_lines);
    } catch (const HeldEnd&) {
    }
  }
  if (population.started()) {
    population.give_out();
    give_out(later);
  }
  mark_named(st, named);
  std::vector<uint8_t>().swap(named);

  say_wall_time();
  say_empty();
  say_text("Start threaded loop");
  say_empty();
  int32_t nsearched = 0;
  run_search(st, f.best, f.extra, nsearched);

  say(FreeLine().num(nsearched).text(" records searched for MGS/MGGS"));
  say_empty();
  const float cpu_min = (cpu_seconds() - cpu_start) / 60.0f;
  say(FreeLine().text("CPU time (min):").real(cpu_min).num(maxthreads));
  say_wall_time();
  say_empty();
  f.best.finish();
  f.extra.finish();
  f.newanimped.finish();
  f.newanimhap.finish();
  check_stdout();
  commit_reports();
  say_text("Program tavrel completed normally");
  check_stdout();
  return 0;
}

}  // namespace tav
