/*
 * Reads pedigree records into numbered rows of the store through one record reader, so the
 * counting pass and both reading passes see the same records. pedigree.file fills rows from 1 and
 * pedigree.priors continues after them. Each record's sex, parents, identifier and birth date go
 * to per-row tables, and its animal number goes through the hash table to the row that first
 * carried it.
 */
#include "input/pedigree.h"

#include <cstring>
#include <string>

#include "input/freeform.h"
#include "store/nhash.h"
#include "text/console.h"
#include "base/fail.h"

namespace tav {

namespace {

// One record's six fields as read; the character fields are fixed-width and are copied whole into
// the tables.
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

// Stores a record in `row` and checks its birth year.
void store_record(Store& st, TextFile& f, int32_t row, const PedRecord& r) {
  int32_t year = 0;
  if (!date_year(r.date, year)) f.error("birth date does not begin with a year");
  if (row > st.nrec) f.error("more records than counted");
  st.sexv[static_cast<size_t>(row)] = r.sex[0];
  // A parent number below 1 is stored as 0, meaning no parent.
  st.set_parent(1, row, r.sire < 1 ? 0 : r.sire);
  st.set_parent(2, row, r.dam < 1 ? 0 : r.dam);
  std::memcpy(st.ids.data() + static_cast<size_t>(row + 1) * kIdLen, r.id, kIdLen);
  std::memcpy(st.birth.data() + static_cast<size_t>(row) * kDateLen, r.date, kDateLen);
  st.birthkey[static_cast<size_t>(row)] = date_key(r.date);
}

// A record of pedigree.file in its row: checked, stored, marked new and hashed.
void take_file_record(Store& st, TextFile& f, int32_t row, const PedRecord& r) {
  int32_t year = 0;
  if (!date_year(r.date, year)) f.error("birth date does not begin with a year");
  if (r.anim > kMaxAnimal) fail(0, FreeLine().num(r.anim).num(kMaxAnimal).text(" increase size of maxkey").s);
  store_record(st, f, row, r);
  st.newped[static_cast<size_t>(row)] = 1;
  const int32_t slot = nhash(r.anim, kHashInsert, st.hashtab.data(), st.maxkey, st.nkeys);
  // When the key count after the insert does not equal the row, the number was already in the
  // table, and the run ends as a duplicate.
  if (st.nkeys != row) {
    fail(10, FreeLine().text("Duplicate IDs in pedigree.file !").num(r.anim).s);
  }
  st.slotrow[static_cast<size_t>(slot)] = row;
}

}  // namespace

int32_t count_pedigree(TextFile& f) {
  PedRecord r;
  int32_t n = 0;
  while (read_ped_record(f, r)) {
    // Stops before the count passes kMaxRows, so it stays a 32-bit count and the hash table can
    // hold twice as many slots.
    if (n == kMaxRows) {
      f.error("more than " + std::to_string(kMaxRows) + " records (the largest pedigree the tables hold)");
    }
    ++n;
  }
  // After a full pass, rewind also notes the file's length, which the reading pass must find
  // again.
  f.rewind();
  return n;
}

void read_pedigree_file(Store& st, TextFile& f, int32_t& row) {
  PedRecord r;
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
    // The first row with a number keeps its slot; a later row with that number clears the first
    // row's new mark instead.
    if (first == 0) {
      first = row;
    } else {
      st.newped[static_cast<size_t>(first)] = 0;
    }
  }
}

}  // namespace tav
