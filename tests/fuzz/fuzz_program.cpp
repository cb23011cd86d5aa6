// The whole run in memory: pedigree.file, ../pedigrees.txt, hap.list, hap.Xseg,
// hap.found, hap.filled and clone.keys from one fuzz input (parts split at byte
// 0x01), then the search on one thread with its reports written to /dev/null.
#include <omp.h>

#include "harness.h"
#include "input/hapinput.h"
#include "input/linking.h"
#include "input/pedigree.h"
#include "search/search.h"
#include "store/nhash.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavfuzz::install_hook();
  omp_set_num_threads(1);
  auto parts = tavfuzz::split_parts(data, size, 7);
  tav::Store st;
  tav::TextFile ped, pri, pop, list, xseg, found, filled, keys;
  ped.open_text("pedigree.file", parts[0]);
  pri.open_text("pedigree.priors", "");
  pop.open_text("../pedigrees.txt", parts[1]);
  list.open_text("hap.list", parts[2]);
  xseg.open_text("hap.Xseg", parts[3]);
  found.open_text("hap.found", parts[4]);
  filled.open_text("hap.filled", parts[5]);
  keys.open_text("clone.keys", parts[6]);
  try {
    st.nfile = tav::count_pedigree(ped);
    st.npriors = 0;
    st.nrec = st.nfile;
    st.maxkey = 2 * st.nrec;
    tav::create_pedigree_tables(st);
    tav::nhash(0, tav::kHashInit, st.hashtab.data(), st.maxkey, st.nkeys);
    int32_t row = 0;
    tav::read_pedigree_file(st, ped, row);
    tav::read_pedigree_priors(st, pri, row);
    tav::link_parents(st, nullptr);
    tav::build_progeny_lists(st);
    tav::mark_population(st, pop);
    tav::read_haplist(st, list, xseg);
    tav::read_haplotypes(st, found, nullptr);
    tav::count_homozygosity(st);
    tav::read_filled(st, filled, nullptr);
    tav::read_clonekeys(st, keys);
    tavfuzz::check_links(st);
    tavfuzz::check_genotyped(st);
    static tav::OutFile best, extra;
    if (!best.is_open()) {
      best.open("/dev/null");
      extra.open("/dev/null");
    }
    int32_t nsearched = 0;
    tav::run_search(st, best, extra, nsearched);
  } catch (const tavfuzz::RunEnded&) {
  }
  return 0;
}
