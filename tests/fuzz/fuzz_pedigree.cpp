// Pedigree reading, parent linking, progeny lists and population marks on fuzzed
// pedigree.file, pedigree.priors and ../pedigrees.txt (parts split at byte 0x01).
#include "../loadinputs.h"
#include "harness.h"
#include "input/linking.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavfuzz::install_hook();
  auto parts = tavfuzz::split_parts(data, size, 3);
  tav::Store st;
  tav::TextFile f, p, pop;
  f.open_text("pedigree.file", parts[0]);
  p.open_text("pedigree.priors", parts[1]);
  pop.open_text("../pedigrees.txt", parts[2]);
  try {
    tavtest::load_pedigrees(st, f, p);
    tav::link_parents(st, nullptr);
    tav::build_progeny_lists(st);
    tav::mark_population(st, pop);
    tavfuzz::check_links(st);
    // Every walk the search makes over a list ends within the rows.
    for (int32_t r = 1; r <= st.nrec; ++r) {
      for (int k = 1; k <= 3; ++k) {
        int steps = 0;
        tav::walk_progeny(st, r, k, [&](int32_t c) {
          // Every member is a child of r, and no walk outlasts the rows.
          if (st.sire(c) != r && st.dam(c) != r) tavfuzz::broken("walk member");
          return ++steps <= st.nrec || (tavfuzz::broken("walk"), false);
        });
      }
    }
  } catch (const tavfuzz::RunEnded&) {
  }
  return 0;
}
