/*
 * Lists the genotyped male rows with progeny, in increasing row order, replacing earlier contents.
 */
#include "search/scanrows.h"

namespace tav {

void male_scan_rows(const Store& st, std::vector<int32_t>& rows) {
  rows.clear();
  for (int32_t k = 1; k <= st.nrec; ++k) {
    if (st.genoidx(k) > 0 && st.sex(k) == 'M' && st.lastp(1, k) != 0) rows.push_back(k);
  }
}

}  // namespace tav
