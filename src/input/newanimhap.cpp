// NewAnimHap: the identifiers of the animals whose haplotypes are new in this run
// (in hap.found, not in hap.foundpriors), in row order.
#include <string>

#include "input/hapinput.h"
#include "text/console.h"

namespace tav {

void write_newanimhap(Store& st, OutFile& newanimhap) {
  int32_t count = 0;
  std::string line;
  for (int32_t r = 1; r <= st.nrec; ++r) {
    if (st.newhap[static_cast<size_t>(r)] != 1) continue;
    line.assign(st.animid(r));
    line.push_back('\n');
    newanimhap.write(line);
    ++count;
  }
  say_empty();
  say(FreeLine().num(count).text(" new animal haplotypes based on diffs in hap.found"));
}

}  // namespace tav
