// The haplotype list and hap.Xseg (parts split at byte 0x01): any text is stored
// as a sorted catalogue within its sizes, or rejected with an input error.
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavfuzz::install_hook();
  auto parts = tavfuzz::split_parts(data, size, 2);
  tav::Store st;
  tav::TextFile list, xseg;
  list.open_text("hap.list", parts[0]);
  xseg.open_text("hap.Xseg", parts[1]);
  try {
    tav::read_haplist(st, list, xseg);
  } catch (const tavfuzz::RunEnded&) {
    return 0;
  }
  // The sizes come from every line of the selected blocks, so maxlen may exceed
  // 9999 through a line the second pass skips; a stored line may not.
  if (st.listsegs != st.segs) tavfuzz::broken("list sizes");
  if (st.locus.size() != static_cast<size_t>(st.listsegs) + 1) tavfuzz::broken("locus size");
  const tav::CatLine* prev = nullptr;
  for (const tav::CatLine& c : st.catalogue) {
    if (c.segment < 1 || c.segment > st.listsegs || c.hapno < 1 || c.hapno > st.maxhap) tavfuzz::broken("entry");
    if (c.length < 0 || c.length > st.maxlen || c.length > 9999) tavfuzz::broken("length");
    if (c.at + static_cast<uint64_t>(c.length) > st.allelepool.size()) tavfuzz::broken("alleles");
    if (prev != nullptr && !(prev->segment < c.segment || (prev->segment == c.segment && prev->hapno < c.hapno))) {
      tavfuzz::broken("catalogue order");
    }
    if (st.catline(c.hapno, c.segment) != &c) tavfuzz::broken("catalogue lookup");
    for (int32_t l = 1; l <= c.length; ++l) {
      if (st.allele(l, c.hapno, c.segment) > 9 || st.allele(l, c.hapno, c.segment) < 0) tavfuzz::broken("digit");
    }
    prev = &c;
  }
  return 0;
}
