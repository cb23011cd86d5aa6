#include "input/linking.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "input/freeform.h"
#include "input/lookup.h"
#include "store/nhash.h"
#include "base/tablesize.h"
#include "text/console.h"

namespace tav {

LateParents link_parents(Store& st, OutFile* newanimped) {
  LateParents late;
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
        if (late.count++ == 0) {
          late.child = r;
          late.parent = p;
        }
      }
    }
  }
  if (newanimped != nullptr) {
    say_empty();
    say(FreeLine().num(nnew).text(" new animal pedigrees"));
  }
  return late;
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

namespace {

// Reads the population pedigree and notes, per row (named[row], rows 0..nrec), the
// parent roles it is named in there: bit 0 as a sire, bit 1 as a dam.
void read_population(Store& st, TextFile& pedigrees, std::vector<uint8_t>& named) {
  char sex[1];
  int32_t anim = 0, sire = 0, dam = 0;
  const FreeField fields[4] = {FreeField::chars(sex, 1), FreeField::integer(&anim),
                               FreeField::integer(&sire), FreeField::integer(&dam)};
  int32_t n = 0;
  auto name = [&st, &named](int32_t number, uint8_t role) {
    const int32_t p = find_row(st, number);
    if (p > 0) named[static_cast<size_t>(p)] |= role;
  };
  while (read_record(pedigrees, fields, 4)) {
    count_record(pedigrees, n);
    name(sire, 1);
    name(dam, 2);
  }
  say(FreeLine().num(n).text(" records read from pedigrees.txt"));
}

// Marks the parents named in the population pedigree whose progeny lie only outside
// the loaded pedigree (list head -1).
void mark_named(Store& st, const std::vector<uint8_t>& named) {
  const size_t rows = std::min(named.size(), static_cast<size_t>(st.nrec) + 1);
  for (size_t p = 1; p < rows; ++p) {
    if (named[p] == 0) continue;
    int32_t* last = st.lastprog.data() + p * 3;
    // Kind 2 (male progeny) for a sire, kind 3 (female) for a dam, and kind 1.
    if ((named[p] & 1) != 0 && last[1] == 0) last[1] = -1;
    if ((named[p] & 2) != 0 && last[2] == 0) last[2] = -1;
    if (last[0] == 0) last[0] = -1;
  }
}

}  // namespace

void mark_population(Store& st, TextFile& pedigrees) {
  std::vector<uint8_t> named;
  try {
    named.assign(static_cast<size_t>(st.nrec) + 1, 0);
  } catch (const std::bad_alloc&) {
    out_of_memory("population marks");
  }
  read_population(st, pedigrees, named);
  mark_named(st, named);
}

}  // namespace tav
