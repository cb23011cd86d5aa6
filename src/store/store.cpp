#include "store/store.h"

#include <new>

#include "text/fail.h"

namespace tav {

uint64_t date_key(const char* d) {
  uint64_t k = 0;
  for (int i = 0; i < kDateLen; ++i) k = (k << 8) | static_cast<unsigned char>(d[i]);
  return k;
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
