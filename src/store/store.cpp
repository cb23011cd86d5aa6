#include "store/store.h"

#include <algorithm>
#include <new>

#include "text/fail.h"

namespace tav {

uint64_t date_key(const char* d) {
  uint64_t k = 0;
  for (int i = 0; i < kDateLen; ++i) k = (k << 8) | static_cast<unsigned char>(d[i]);
  return k;
}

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
  if (c == nullptr || l < 1 || l > c->length) return 0;
  return allelepool[c->at + static_cast<uint64_t>(l - 1)];
}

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
  decltype(st.hap)().swap(st.hap);
  st.hapstride = stride;
  st.narrow = true;
  return true;
}

void widen_haps(Store& st) {
  if (!st.narrow) return;
  try {
    st.hap.assign(st.hap16.begin(), st.hap16.end());
  } catch (const std::bad_alloc&) {
    fail(kExitMemory, " tavrel: not enough memory for the haplotype tables");
  }
  decltype(st.hap16)().swap(st.hap16);
  st.narrow = false;
}

void create_pedigree_tables(Store& st) {
  const size_t rows = static_cast<size_t>(st.nrec);
  const size_t slots = static_cast<size_t>(st.maxkey);
  try {
    st.sexv.assign(slots + 1, ' ');
    st.par.assign((rows + 2) * 2, 0);
    st.ids.assign((rows + 2) * kIdLen, ' ');
    st.birth.assign((rows + 1) * kDateLen, '0');
    st.birthkey.assign(rows + 1, date_key("00000000"));
    st.gidx.assign(rows + 2, 0);
    st.newped.assign(slots + 1, 0);
    st.newhap.assign(slots + 1, 0);
    st.lastprog.assign((rows + 1) * 3, 0);
    st.nextprog.assign((rows + 1) * 6, 0);
    st.hashtab.assign(slots + 1, 0);
    st.slotrow.assign(slots + 1, 0);
    st.clonekey.assign(slots + 1, 0);
  } catch (const std::bad_alloc&) {
    fail(kExitMemory, " tavrel: not enough memory for the pedigree tables");
  }
  std::memcpy(st.ids.data(), kUnknownId, kIdLen);           // row -1
  std::memcpy(st.ids.data() + kIdLen, kUnknownId, kIdLen);  // row 0
}

}  // namespace tav
