// clone.keys on the fixed pedigree, haplotype list and animal haplotypes: every
// line joins a group, is reported, or is rejected with an input error.
#include "harness.h"
#include "store/nhash.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavfuzz::install_hook();
  tav::Store st;
  tav::TextFile found, keys;
  found.open_text("hap.found", tavfuzz::found_text());
  keys.open_text("clone.keys", std::string(reinterpret_cast<const char*>(data), size));
  try {
    tavfuzz::load_pedigree(st, false);
    tavfuzz::load_list(st);
    tav::read_haplotypes(st, found, nullptr);
    tav::read_clonekeys(st, keys);
  } catch (const tavfuzz::RunEnded&) {
    return 0;
  }
  // A group member's entry names an animal of the pedigree (its key when it was read).
  for (int32_t g = 0; g <= st.gcap; ++g) {
    const int32_t key = st.gclone[static_cast<size_t>(g)];
    if (key > 0 && tav::nhash(key, tav::kHashFind, st.hashtab.data(), st.maxkey, st.nkeys) == 0) {
      tavfuzz::broken("clone key outside the pedigree");
    }
  }
  return 0;
}
