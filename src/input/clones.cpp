// Clone groups from clone.keys: a key animal (code 1) followed by its clones (any
// other code). The key animal's entry is -1, each clone's the key's number. Entries
// are kept per hash slot; gclone then gives the search each genotyped index's entry.
#include <algorithm>
#include <new>
#include <vector>

#include "input/freeform.h"
#include "input/hapinput.h"
#include "input/lookup.h"
#include "base/tablesize.h"
#include "text/console.h"

namespace tav {

void read_clonekeys(Store& st, TextFile& clonekeys) {
  int32_t anim = 0, code = 0;
  const FreeField fields[2] = {FreeField::integer(&anim), FreeField::integer(&code)};
  int32_t count = 0;
  int32_t key = 0;  // a clone line before any key line joins no group
  std::vector<int32_t> listed;  // the animals given an entry
  while (read_record(clonekeys, fields, 2)) {
    count_record(clonekeys, count);
    const int32_t slot = find_slot(st, anim);
    if (st.slotrow[static_cast<size_t>(slot)] <= 0) {
      say(FreeLine().text("Pedigree not found for animal in clone.keys!").num(anim));
      continue;
    }
    if (code == 1) {
      st.clonekey[static_cast<size_t>(slot)] = -1;
      key = anim;
    } else {
      st.clonekey[static_cast<size_t>(slot)] = key;
    }
    try {
      listed.push_back(anim);
    } catch (const std::bad_alloc&) {
      out_of_memory("clone keys");
    }
  }
  say_empty();
  say(FreeLine().num(count).text(" records read from clone.keys"));
  say_empty();

  // Only the listed animals' slots hold an entry (every other one stays 0, as
  // gclone starts): an index whose animal is not listed is passed over without a
  // lookup in the hash table.
  std::sort(listed.begin(), listed.end());
  listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
  if (listed.empty()) return;
  for (int32_t g = 0; g <= st.gcap; ++g) {
    const int32_t anim = st.ganim[static_cast<size_t>(g)];
    if (!std::binary_search(listed.begin(), listed.end(), anim)) continue;
    const int32_t slot = find_slot(st, anim);
    st.gclone[static_cast<size_t>(g)] = slot > 0 ? st.clonekey[static_cast<size_t>(slot)] : 0;
  }
}

}  // namespace tav
