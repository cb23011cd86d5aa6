// hap.filled, and hap.filledpriors when the data holds the byte 0x01 (the part
// after it), on the fixed pedigree, haplotype list and animal haplotypes.
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavfuzz::install_hook();
  const bool priors = tavfuzz::has_part_break(data, size);
  auto parts = tavfuzz::split_parts(data, size, 2);
  tav::Store st;
  tav::TextFile found, filled, filledpriors;
  found.open_text("hap.found", tavfuzz::found_text());
  filled.open_text("hap.filled", parts[0]);
  filledpriors.open_text("hap.filledpriors", parts[1]);
  try {
    tavfuzz::load_pedigree(st, priors);
    tavfuzz::load_list(st);
    tav::read_haplotypes(st, found, nullptr);
    tav::count_homozygosity(st);
    tav::read_filled(st, filled, priors ? &filledpriors : nullptr);
  } catch (const tavfuzz::RunEnded&) {
    return 0;
  }
  tavfuzz::check_genotyped(st);
  if (st.typed.size() != static_cast<size_t>(st.gcap) + 1) tavfuzz::broken("typed size");
  return 0;
}
