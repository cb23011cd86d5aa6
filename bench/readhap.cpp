// tavrel-readbench: the input phases of a run, in the current working directory, as
// the program does them, with the time of reading the animals' haplotypes and the
// bytes of the tables the search needs. The readers' console lines go to standard
// output; the figures go to standard error, one "name value" per line:
//   hapcount_s    seconds of one counting pass over hap.found (the lines that size
//                 the tables), timed on its own
//   hapread_s     seconds to read hap.found (and hap.foundpriors) into the tables
//   hapread_cpu   processor seconds of the same
//   input_s       seconds of the whole input phase: from opening the files until the
//                 scan lists and every thread's work arrays are built
//   table_bytes   bytes of every table of the store, of the scan lists and walks, and
//                 of every thread's work arrays
//   hap_bytes     of which the haplotype numbers
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "input/hapinput.h"
#include "input/linking.h"
#include "input/pedigree.h"
#include "search/fast/scanrows.h"
#include "search/state.h"
#include "store/nhash.h"
#include "store/store.h"

namespace {

// The elements a table holds: room reserved beyond them is address space that is
// never written, and takes no memory.
template <class T, class A>
size_t bytes(const std::vector<T, A>& v) {
  return v.size() * sizeof(T);
}

size_t store_bytes(const tav::Store& st) {
  return bytes(st.sexv) + bytes(st.par) + bytes(st.ids) + bytes(st.birth) + bytes(st.birthkey) +
         bytes(st.gidx) + bytes(st.newped) + bytes(st.newhap) + bytes(st.lastprog) + bytes(st.nextprog) +
         bytes(st.hashtab) + bytes(st.slotrow) + bytes(st.clonekey) + bytes(st.ganim) + bytes(st.grow) +
         bytes(st.nhomo) + bytes(st.typed) + bytes(st.hap) + bytes(st.hap16) + bytes(st.gclone) +
         bytes(st.locus) + bytes(st.seglen) + bytes(st.catalogue) + bytes(st.allelepool);
}

size_t walk_bytes(const tav::Walks& w) { return bytes(w.at) + bytes(w.rows); }

size_t set_bytes(const tav::CarrierSets& b) {
  return bytes(b.at) + bytes(b.val) + bytes(b.ref) + bytes(b.ref2) + bytes(b.bits) + bytes(b.lat) + bytes(b.lpos) +
         bytes(b.lut) + bytes(b.seglut);
}

size_t scan_bytes(const tav::ScanRows& r) {
  return bytes(r.males) + bytes(r.females) + walk_bytes(r.daughters) + walk_bytes(r.sibs[0]) +
         walk_bytes(r.sibs[1]) + bytes(r.homo) + set_bytes(r.male_sets) + set_bytes(r.female_sets);
}

size_t setwork_bytes(const tav::SetWork& b) { return bytes(b.a1) + bytes(b.a2) + bytes(b.planes) + bytes(b.count); }

size_t work_bytes(const tav::Work& w) {
  return bytes(w.hapside) + bytes(w.candside) + bytes(w.workhap) + bytes(w.fast.run16) +
         bytes(w.fast.rest) + setwork_bytes(w.fast.male) + setwork_bytes(w.fast.female);
}

}  // namespace

int main() {
  using namespace tav;
  const auto in0 = std::chrono::steady_clock::now();
  static TextFile pedfile, pedpriors, pedigrees, haplist, hapxseg, hapfound, hapfilled, clonekeys;
  static TextFile listpriors, foundpriors, filledpriors;
  pedfile.open_or_create("pedigree.file");
  pedpriors.open_or_create("pedigree.priors");
  pedigrees.open_or_create("../pedigrees.txt");
  haplist.open_or_create("hap.list");
  hapxseg.open_or_create("hap.Xseg");
  hapfound.open_or_create("hap.found");
  hapfilled.open_or_create("hap.filled");
  clonekeys.open_or_create("clone.keys");

  static Store st;
  st.nfile = count_pedigree(pedfile);
  st.npriors = count_pedigree(pedpriors);
  const bool priors = st.npriors >= 1;
  if (priors) {
    listpriors.open_or_create("hap.listpriors");
    foundpriors.open_or_create("hap.foundpriors");
    filledpriors.open_or_create("hap.filledpriors");
  }
  st.nrec = st.nfile + st.npriors;
  st.maxkey = 2 * st.nrec;
  create_pedigree_tables(st);
  nhash(0, kHashInit, st.hashtab.data(), st.maxkey, st.nkeys);
  int32_t row = 0;
  read_pedigree_file(st, pedfile, row);
  read_pedigree_priors(st, pedpriors, row);
  link_parents(st, nullptr);
  build_progeny_lists(st);
  mark_population(st, pedigrees);
  read_haplist(st, priors ? listpriors : haplist, hapxseg);

  const auto t0 = std::chrono::steady_clock::now();
  const std::clock_t c0 = std::clock();
  read_haplotypes(st, hapfound, priors ? &foundpriors : nullptr);
  const double cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  count_homozygosity(st);
  read_filled(st, hapfilled, priors ? &filledpriors : nullptr);
  read_clonekeys(st, clonekeys);
  ScanRows rows;
  build_scan_rows(st, rows);
  // Each search thread's work arrays, as the search creates them.
  std::vector<Work> works(static_cast<size_t>(std::max(omp_get_max_threads(), 1)));
  for (Work& w : works) {
    w.create(std::max({st.segs, st.xseg - 1, 1}), rows);
  }
  const double input = std::chrono::duration<double>(std::chrono::steady_clock::now() - in0).count();

  size_t total = store_bytes(st) + scan_bytes(rows);
  for (const Work& w : works) total += work_bytes(w);

  // The counting pass over hap.found alone.
  const auto k0 = std::chrono::steady_clock::now();
  int64_t lines = 0;
  hapfound.count_lines(lines);
  const double count = std::chrono::duration<double>(std::chrono::steady_clock::now() - k0).count();

  std::fflush(stdout);
  std::fprintf(stderr, "hapcount_s %.4f\n", count);
  std::fprintf(stderr, "hapread_s %.4f\nhapread_cpu %.4f\ninput_s %.4f\ntable_bytes %zu\nhap_bytes %zu\nset_bytes %zu\n",
               secs, cpu, input, total, bytes(st.hap) + bytes(st.hap16), set_bytes(rows.male_sets) + set_bytes(rows.female_sets));
  return 0;
}
