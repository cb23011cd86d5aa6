/*
 * Lookups in the haplotype catalogue, and moving the haplotype numbers between the 32-bit and
 * 16-bit tables. narrow_haps pads each run, and widen_haps keeps the padded stride, so hapat stays
 * valid either way. create_pedigree_tables first sizes every pedigree table through one TablePlan,
 * then fills them with their start values.
 */
#include "store/store.h"

#include <algorithm>
#include <new>

#include "base/tablesize.h"

namespace tav {

// The first character goes into the top byte: "19990101" packs below "20000101", just as the text
// sorts. Eight characters fill the 64 bits exactly.
uint64_t date_key(const char* d) {
  uint64_t k = 0;
  for (int i = 0; i < kDateLen; ++i) k = (k << 8) | static_cast<unsigned char>(d[i]);
  return k;
}

// Binary search that needs the catalogue sorted by (segment, hapno). The key is built as (s, h),
// the reverse of the argument order.
const CatLine* Store::catline(int32_t h, int32_t s) const {
  auto it = std::lower_bound(catalogue.begin(), catalogue.end(), std::pair(s, h),
                             [](const CatLine& c, std::pair<int32_t, int32_t> k) {
                               return std::pair(c.segment, c.hapno) < k;
                             });
  if (it == catalogue.end() || it->segment != s || it->hapno != h) return nullptr;
  return &*it;
}

float Store::hapfreq(int32_t h, int32_t s) const {
  const CatLine* c = catline(h, s);
  return c != nullptr ? c->freq : 0.0f;
}

int8_t Store::allele(int32_t l, int32_t h, int32_t s) const {
  const CatLine* c = catline(h, s);
  // l counts loci from 1. A locus outside 1..length, or a missing line, gives 0.
  if (c == nullptr || l < 1 || l > c->length) return 0;
  return allelepool[c->at + static_cast<uint64_t>(l - 1)];
}

// Nothing changes if any number fails fits16 or the 16-bit table cannot be allocated. Example:
// hapstride 50 gives stride 64, and run r is copied to r*64, with entries 50..63 left 0.
bool narrow_haps(Store& st) {
  if (st.narrow) return true;
  if (!std::all_of(st.hap.begin(), st.hap.end(), fits16)) return false;
  const size_t runs = st.hapstride > 0 ? st.hap.size() / static_cast<size_t>(st.hapstride) : 0;
  const int32_t stride = padded_run(st.hapstride);
  try {
    st.hap16.assign(runs * static_cast<size_t>(stride), 0);
  } catch (const std::bad_alloc&) {
    return false;  // the 32-bit table stays in use
  }
  for (size_t r = 0; r < runs; ++r) {
    std::copy_n(st.hap.begin() + static_cast<std::ptrdiff_t>(r * static_cast<size_t>(st.hapstride)),
                st.hapstride, st.hap16.begin() + static_cast<std::ptrdiff_t>(r * static_cast<size_t>(stride)));
  }
  // Swapping with an empty vector releases the 32-bit table's memory. hapstride changes only after
  // the copy, because the copy reads the old stride.
  decltype(st.hap)().swap(st.hap);
  st.hapstride = stride;
  st.narrow = true;
  return true;
}

// hap receives the padded runs with their zero fill, and hapstride keeps the padded value.
void widen_haps(Store& st) {
  if (!st.narrow) return;
  try {
    st.hap.assign(st.hap16.begin(), st.hap16.end());
  } catch (const std::bad_alloc&) {
    out_of_memory("haplotype tables");
  }
  decltype(st.hap16)().swap(st.hap16);
  st.narrow = false;
}

// Tables that cover rows -1..nrec take rows+2 entries, those from row 0 take rows+1, and slot
// tables take maxkey+1. Negative counts are treated as 0.
void create_pedigree_tables(Store& st) {
  const uint64_t rows = static_cast<uint64_t>(std::max(st.nrec, 0));
  const uint64_t slots = static_cast<uint64_t>(std::max(st.maxkey, 0));
  TablePlan plan("pedigree tables");
  const size_t nsex = plan.add(slots + 1, 1, 1);
  const size_t npar = plan.add(rows + 2, 2, sizeof(int32_t));
  const size_t nids = plan.add(rows + 2, kIdLen, 1);
  const size_t nbirth = plan.add(rows + 1, kDateLen, 1);
  const size_t nkey = plan.add(rows + 1, 1, sizeof(uint64_t));
  const size_t ngidx = plan.add(rows + 2, 1, sizeof(int32_t));
  const size_t nslot = plan.add(slots + 1, 1, sizeof(int32_t));  // newped, newhap, hashtab, slotrow, clonekey
  // Accounts for the other four slot tables that reuse the size nslot.
  plan.add(slots + 1, 4, sizeof(int32_t));
  const size_t nlast = plan.add(rows + 1, 3, sizeof(int32_t));
  const size_t nnext = plan.add(rows + 1, 6, sizeof(int32_t));
  plan.claim();
  try {
    st.sexv.assign(nsex, ' ');
    fresh_zeros(st.par, npar);
    st.ids.assign(nids, ' ');
    // Every date reads "00000000", and birthkey holds that date's key, so the two agree.
    st.birth.assign(nbirth, '0');
    st.birthkey.assign(nkey, date_key("00000000"));
    fresh_zeros(st.gidx, ngidx);
    fresh_zeros(st.newped, nslot);
    fresh_zeros(st.newhap, nslot);
    fresh_zeros(st.lastprog, nlast);
    fresh_zeros(st.nextprog, nnext);
    fresh_zeros(st.hashtab, nslot);
    fresh_zeros(st.slotrow, nslot);
    fresh_zeros(st.clonekey, nslot);
  } catch (const std::bad_alloc&) {
    out_of_memory("pedigree tables");
  }
  // Only rows -1 and 0 carry the unknown identifier; every other row stays blank.
  std::memcpy(st.ids.data(), kUnknownId, kIdLen);           // row -1
  std::memcpy(st.ids.data() + kIdLen, kUnknownId, kIdLen);  // row 0
}

}  // namespace tav
