#include "input/linking.h"

#include <algorithm>
#include <string>

#include "input/freeform.h"
#include "store/nhash.h"
#include "text/console.h"

namespace tav {

void link_parents(Store& st, OutFile* newanimped) {
  const int32_t rows = st.nrec;
  int32_t nnew = 0;
  std::string line;
  for (int32_t r = 1; r <= rows; ++r) {
    if (newanimped != nullptr && st.newped[static_cast<size_t>(r)] == 1) {
      line.assign(st.animid(r));
      line.push_back('\n');
      newanimped->write(line);
      ++nnew;
    }
    for (int j = 1; j <= 2; ++j) {
      const int32_t slot = nhash(st.parent(j, r), kHashFind, st.hashtab.data(), st.maxkey, st.nkeys);
      const int32_t p = st.slotrow[static_cast<size_t>(slot)];
      st.set_parent(j, r, p);
      if (p >= r) {
        say(FreeLine()
                .text("progeny ")
                .text(st.animid(r))
                .text(" must follow parent ")
                .text(st.animid(p))
                .text(" in pedigree.file"));
        st.set_parent(j, r, 0);
      }
    }
  }
  if (newanimped != nullptr) {
    say_empty();
    say(FreeLine().num(nnew).text(" new animal pedigrees"));
  }
}

void build_progeny_lists(Store& st) {
  std::fill(st.lastprog.begin(), st.lastprog.end(), 0);
  std::fill(st.nextprog.begin(), st.nextprog.end(), 0);
  for (int32_t r = 1; r <= st.nrec; ++r) {
    const int k = st.female(r) ? 3 : 2;
    int32_t* next = st.nextprog.data() + static_cast<size_t>(r) * 6;
    for (int j = 1; j <= 2; ++j) {
      const int32_t p = st.parent(j, r);
      if (p <= 0) continue;
      if (j == 2 && p == st.parent(1, r)) {
        // Sire and dam are the same row: the child already heads that parent's lists,
        // so its dam links continue where its sire links do, never at itself.
        next[(k - 1) * 2 + 1] = next[(k - 1) * 2];
        next[1] = next[0];
        continue;
      }
      int32_t* last = st.lastprog.data() + static_cast<size_t>(p) * 3;
      if (last[k - 1] > 0) next[(k - 1) * 2 + (j - 1)] = last[k - 1];
      if (last[0] > 0) next[j - 1] = last[0];
      last[k - 1] = r;
      last[0] = r;
    }
  }
}

void mark_population(Store& st, TextFile& pedigrees) {
  char sex[1];
  int32_t anim = 0, sire = 0, dam = 0;
  const FreeField fields[4] = {FreeField::chars(sex, 1), FreeField::integer(&anim),
                               FreeField::integer(&sire), FreeField::integer(&dam)};
  int32_t n = 0;
  auto mark = [&st](int32_t number, int kind) {
    const int32_t slot = nhash(number, kHashFind, st.hashtab.data(), st.maxkey, st.nkeys);
    if (slot <= 0) return;
    const int32_t p = st.slotrow[static_cast<size_t>(slot)];
    if (p <= 0) return;
    int32_t* last = st.lastprog.data() + static_cast<size_t>(p) * 3;
    if (last[kind - 1] == 0) last[kind - 1] = -1;
    if (last[0] == 0) last[0] = -1;
  };
  while (read_record(pedigrees, fields, 4)) {
    count_record(pedigrees, n);
    mark(sire, 2);
    mark(dam, 3);
  }
  say(FreeLine().num(n).text(" records read from pedigrees.txt"));
}

}  // namespace tav
