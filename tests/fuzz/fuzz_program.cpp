// The whole run in memory: pedigree.file, ../pedigrees.txt, hap.list, hap.Xseg,
// hap.found, hap.filled and clone.keys from one fuzz input (parts split at byte
// 0x01), then the search on one thread with its reports written to /dev/null.
#include <omp.h>

#include "../loadinputs.h"
#include "harness.h"
#include "search/search.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavfuzz::install_hook();
  omp_set_num_threads(1);
  auto parts = tavfuzz::split_parts(data, size, 7);
  tav::Store st;
  tavtest::RunInputs in;
  in.pedigree.open_text("pedigree.file", parts[0]);
  in.priors.open_text("pedigree.priors", "");
  in.population.open_text("../pedigrees.txt", parts[1]);
  in.list.open_text("hap.list", parts[2]);
  in.xseg.open_text("hap.Xseg", parts[3]);
  in.found.open_text("hap.found", parts[4]);
  in.filled.open_text("hap.filled", parts[5]);
  in.clonekeys.open_text("clone.keys", parts[6]);
  try {
    tavtest::load_inputs(st, in);
    tavfuzz::check_links(st);
    tavfuzz::check_genotyped(st);
    static tav::OutFile best, extra;
    if (!best.is_open()) {
      best.open("/dev/null");
      extra.open("/dev/null");
    }
    int32_t nsearched = 0;
    tav::CheckTally tally;
    tav::run_search(st, best, extra, nsearched, tally);
  } catch (const tavfuzz::RunEnded&) {
  }
  return 0;
}
