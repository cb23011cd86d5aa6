// hap.found, and hap.foundpriors when the data holds the byte 0x01 (the part after
// it), on the fixed pedigree and haplotype list; then the homozygosity count.
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavfuzz::install_hook();
  const bool priors = tavfuzz::has_part_break(data, size);
  auto parts = tavfuzz::split_parts(data, size, 2);
  tav::Store st;
  tav::TextFile found, foundpriors;
  found.open_text("hap.found", parts[0]);
  foundpriors.open_text("hap.foundpriors", parts[1]);
  try {
    tavfuzz::load_pedigree(st, priors);
    tavfuzz::load_list(st);
    tav::read_haplotypes(st, found, priors ? &foundpriors : nullptr);
    tav::count_homozygosity(st);
  } catch (const tavfuzz::RunEnded&) {
    return 0;
  }
  tavfuzz::check_genotyped(st);
  for (int32_t g = 1; g <= st.ngeno; ++g) {
    if (st.nhomo[static_cast<size_t>(g)] < 0 || st.nhomo[static_cast<size_t>(g)] > st.segs) tavfuzz::broken("nhomo");
  }
  return 0;
}
