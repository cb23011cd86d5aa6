#include "input/pedigree.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "input/freeform.h"
#include "base/bigalloc.h"
#include "store/nhash.h"
#include "text/console.h"
#include "base/fail.h"
#include "base/held.h"

namespace tav {

namespace {

struct PedRecord {
  char sex[1];
  int32_t anim = 0, sire = 0, dam = 0;
  char date[kDateLen];
  char id[kIdLen];
};

bool read_ped_record(TextFile& f, PedRecord& r) {
  const FreeField fields[6] = {
      FreeField::chars(r.sex, 1),          FreeField::integer(&r.anim),
      FreeField::integer(&r.sire),         FreeField::integer(&r.dam),
      FreeField::chars(r.date, kDateLen),  FreeField::chars(r.id, kIdLen)};
  return read_record(f, fields, 6);
}

// A pedigree.file record that the run may take: a birth year, a number the hash
// table holds.
bool file_record_ok(const PedRecord& r) {
  int32_t year = 0;
  return date_year(r.date, year) && r.anim <= kMaxAnimal;
}

// Stores a record in `row` and checks its birth year.
void store_record(Store& st, TextFile& f, int32_t row, const PedRecord& r) {
  int32_t year = 0;
  if (!date_year(r.date, year)) f.error("birth date does not begin with a year");
  if (row > st.nrec) f.error("more records than counted");
  st.sexv[static_cast<size_t>(row)] = r.sex[0];
  st.set_parent(1, row, r.sire < 1 ? 0 : r.sire);
  st.set_parent(2, row, r.dam < 1 ? 0 : r.dam);
  std::memcpy(st.ids.data() + static_cast<size_t>(row + 1) * kIdLen, r.id, kIdLen);
  std::memcpy(st.birth.data() + static_cast<size_t>(row) * kDateLen, r.date, kDateLen);
  st.birthkey[static_cast<size_t>(row)] = date_key(r.date);
}

// A record of pedigree.file stored in its row, marked new.
void store_file_record(Store& st, TextFile& f, int32_t row, const PedRecord& r) {
  store_record(st, f, row, r);
  st.newped[static_cast<size_t>(row)] = 1;
}

// Rows the main thread reads before the helper's share.
constexpr double kMainShare = 0.4;

void hash_file_row(Store& st, int32_t row, int32_t anim) {
  const int32_t slot = nhash(anim, kHashInsert, st.hashtab.data(), st.maxkey, st.nkeys);
  if (st.nkeys != row) {
    fail(10, FreeLine().text("Duplicate IDs in pedigree.file !").num(anim).s);
  }
  st.slotrow[static_cast<size_t>(slot)] = row;
}

// A record of pedigree.file in its row: checked, stored and hashed.
void take_file_record(Store& st, TextFile& f, int32_t row, const PedRecord& r) {
  if (!file_record_ok(r)) {
    int32_t year = 0;
    if (!date_year(r.date, year)) f.error("birth date does not begin with a year");
    fail(0, FreeLine().num(r.anim).num(kMaxAnimal).text(" increase size of maxkey").s);
  }
  store_file_record(st, f, row, r);
  hash_file_row(st, row, r.anim);
}

// The later records of pedigree.file, read by a helper into rows first..last:
// stored but not hashed (the hash table takes the rows in order, from the main
// thread). The helper stops before a record that would end the run and at the end
// of the file; the main thread reads on from there, so that record's message is
// the one reading alone gives.
struct Tail {
  TextFile part;
  int32_t first = 0, last = 0;
  int32_t done = 0;            // rows stored: first .. first + done - 1
  RecordStart resume;          // where the record after them begins
  Table<int32_t> anims;        // their animal numbers
};

void read_tail(Store& st, Tail& t) {
  PedRecord r;
  for (int32_t row = t.first; row <= t.last; ++row) {
    t.resume = {t.part.offset(), t.part.lineno()};
    if (!read_ped_record(t.part, r) || !file_record_ok(r)) return;
    store_file_record(st, t.part, row, r);
    t.anims[static_cast<size_t>(row - t.first)] = r.anim;
    ++t.done;
  }
  t.resume = {t.part.offset(), t.part.lineno()};
}

}  // namespace

int32_t count_pedigree(TextFile& f, std::vector<RecordStart>* starts) {
  PedRecord r;
  int32_t n = 0;
  for (;;) {
    if (starts != nullptr && n > 0 && n % kStartEvery == 0) {
      try {
        starts->push_back({f.offset(), f.lineno()});
      } catch (const std::bad_alloc&) {
        starts->clear();  // an aid only: the file is then read by one thread
        starts = nullptr;
      }
    }
    if (!read_ped_record(f, r)) break;
    if (n == kMaxRows) {
      f.error("more than " + std::to_string(kMaxRows) + " records (the largest pedigree the tables hold)");
    }
    ++n;
  }
  f.rewind();
  return n;
}

void read_pedigree_file(Store& st, TextFile& f, int32_t& row, const std::vector<RecordStart>* starts) {
  PedRecord r;
  Tail tail;
  Beside helper;
  int32_t stop = INT32_MAX;  // this thread reads up to this row first
  if (starts != nullptr && row == 0) {
    // The helper's share starts at the last noted start within the first kMainShare
    // of the rows (the first noted start at least): this thread also hashes the
    // helper's rows, and the helper shares its processor with the haplotype list's
    // reader at first.
    const int64_t want = static_cast<int64_t>(st.nfile * kMainShare) / kStartEvery;
    const size_t i = static_cast<size_t>(std::max<int64_t>(want, 1)) - 1;
    const int32_t before = static_cast<int32_t>((i + 1) * static_cast<size_t>(kStartEvery));
    if (i < starts->size() && st.nfile - before >= kStartEvery &&
        tail.part.open_copy(f, (*starts)[i].offset, (*starts)[i].lineno)) {
      try {
        tail.anims.resize(static_cast<size_t>(st.nfile - before));
        tail.first = before + 1;
        tail.last = st.nfile;
        if (helper.start([&st, &tail] { read_tail(st, tail); })) stop = before;
      } catch (const std::bad_alloc&) {
      }
    }
  }
  while (row < stop && read_ped_record(f, r)) take_file_record(st, f, ++row, r);
  if (stop != INT32_MAX) {
    // A failure of the helper (only a file changed since it was counted) ends the
    // run here, after every failure of the rows before its share.
    helper.give_out();
    if (row < stop) f.error("fewer records than counted (the file changed while it was read)");
    for (int32_t k = 0; k < tail.done; ++k) hash_file_row(st, ++row, tail.anims[static_cast<size_t>(k)]);
    // On from the first record the helper left (the end of the file, normally).
    f.go_to(tail.resume.offset, tail.resume.lineno);
  }
  while (read_ped_record(f, r)) take_file_record(st, f, ++row, r);
}

void read_pedigree_priors(Store& st, TextFile& f, int32_t& row) {
  PedRecord r;
  while (read_ped_record(f, r)) {
    ++row;
    store_record(st, f, row, r);
    st.newped[static_cast<size_t>(row)] = 0;
    const int32_t slot = nhash(r.anim, kHashInsert, st.hashtab.data(), st.maxkey, st.nkeys);
    if (slot == 0) continue;  // animal number 0: stored, but reachable through no slot
    int32_t& first = st.slotrow[static_cast<size_t>(slot)];
    if (first == 0) {
      first = row;
    } else {
      st.newped[static_cast<size_t>(first)] = 0;
    }
  }
}

}  // namespace tav
