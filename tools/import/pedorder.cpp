/*
 * Turns a table of records into a Pedigree whose rows, numbered from 1, put every parent before
 * its progeny. order_pedigree runs its steps in a fixed order. Repeats are dropped first, so each
 * ID has one record. Founders are added next, so every named parent has an index. Parent links
 * then become record indexes and are checked, and a depth-first walk gives the new order. Last,
 * the links are rewritten as row numbers, with 0 for unknown.
 */
#include "import/pedorder.h"

#include "import/errors.h"

namespace timp {

namespace {

// Drops exact repeats of a record (logged) and rejects an ID given twice with other data.
void drop_repeats(PedTable& t, ImportLog& log) {
  // Maps each ID to its slot in `kept`, so a later record with the same ID is compared with the
  // first one kept.
  std::unordered_map<std::string, size_t> seen;
  std::vector<PedRecord> kept;
  kept.reserve(t.recs.size());
  for (auto& r : t.recs) {
    const auto [it, fresh] = seen.emplace(r.id, kept.size());
    if (fresh) {
      kept.push_back(std::move(r));
      continue;
    }
    const PedRecord& a = kept[it->second];
    // A record is passed over as a repeat only when sire, dam, sex and birth date all match the
    // first one.
    if (a.sire == r.sire && a.dam == r.dam && a.sex == r.sex && a.date == r.date) {
      log.add("repeated record passed over", at_line(t.path, r.line) + "animal " + r.id + " as on line " + std::to_string(a.line));
      continue;
    }
    throw InputError(at_line(t.path, r.line) + "animal " + r.id + " has a second record, with other data (first on line " +
                     std::to_string(a.line) + ")");
  }
  t.recs = std::move(kept);
}

// Adds a founder record for every parent that has none, after all records.
void add_missing_parents(PedTable& t, ImportLog& log) {
  std::unordered_map<std::string, size_t> idx;
  for (size_t i = 0; i < t.recs.size(); ++i) idx.emplace(t.recs[i].id, i);
  // n is fixed before the loop, so founders pushed below are not scanned themselves; they have no
  // parents.
  const size_t n = t.recs.size();
  for (size_t i = 0; i < n; ++i) {
    for (int j = 0; j < 2; ++j) {
      // Copied, not referenced, because the push_back below may reallocate t.recs.
      const std::string p = j == 0 ? t.recs[i].sire : t.recs[i].dam;
      if (p.empty() || idx.count(p) != 0) continue;
      PedRecord f;
      f.id = p;
      f.sex = j == 0 ? 'M' : 'F';
      f.line = t.recs[i].line;
      // Registered at once, so a parent named by several children gets one founder, with the sex
      // of the role that first names it.
      idx.emplace(p, t.recs.size());
      log.add("parent without a record of its own (added as a founder)",
              at_line(t.path, f.line) + (j == 0 ? "sire " : "dam ") + p + " of " + t.recs[i].id);
      t.recs.push_back(std::move(f));
    }
  }
}

// The loop found when `start` is reached again from the animals on `stack`.
[[noreturn]] void loop_error(const PedTable& t, const std::vector<size_t>& stack, size_t start) {
  std::string names;
  // Walks back to the stack entry that is `start`, which is always on the stack because only
  // records on the walk have state 1. Example: stack A,B,C with C's sire B gives "B (line ..) <- C
  // (line ..) <- B".
  size_t k = stack.size();
  while (k > 0 && stack[k - 1] != start) --k;
  for (size_t i = k - 1; i < stack.size(); ++i) {
    const PedRecord& r = t.recs[stack[i]];
    names += r.id + " (line " + std::to_string(r.line) + ") <- ";
  }
  names += t.recs[start].id;
  throw InputError(t.path + ": pedigree loop: " + names + " (each animal a parent of the one before it)");
}

// Parents-first order, stable: a depth-first walk from each record in file order
// that places a record's parents before the record itself.
std::vector<size_t> parents_first(const PedTable& t, const std::vector<int64_t>& sire, const std::vector<int64_t>& dam) {
  const size_t n = t.recs.size();
  // Meeting a record in state 1 means a loop; a record in state 2 is already in `order` and is
  // skipped.
  std::vector<uint8_t> state(n, 0);  // 0 new, 1 on the walk, 2 placed
  std::vector<size_t> order, stack;
  std::vector<int> next;  // per stack entry: 0 sire next, 1 dam next, 2 done
  order.reserve(n);
  for (size_t root = 0; root < n; ++root) {
    if (state[root] != 0) continue;
    stack.assign(1, root);
    next.assign(1, 0);
    state[root] = 1;
    while (!stack.empty()) {
      const size_t a = stack.back();
      // The post-increment advances this entry before any push, so after a parent's subtree is
      // placed the walk resumes with the other parent.
      const int k = next.back()++;
      // Both parents are handled, so the record is placed after them; this post-order is what puts
      // parents first.
      if (k == 2) {
        state[a] = 2;
        order.push_back(a);
        stack.pop_back();
        next.pop_back();
        continue;
      }
      const int64_t p = k == 0 ? sire[a] : dam[a];
      if (p < 0) continue;
      const size_t q = static_cast<size_t>(p);
      if (state[q] == 1) loop_error(t, stack, q);
      if (state[q] == 0) {
        state[q] = 1;
        stack.push_back(q);
        next.push_back(0);
      }
    }
  }
  return order;
}

void check_parent(const PedTable& t, const PedRecord& child, const PedRecord& p, bool is_sire, ImportLog& log) {
  const std::string where = at_line(t.path, child.line);
  if (is_sire && p.sex == 'F') log.add("sire recorded as female (kept)", where + "sire " + p.id + " of " + child.id);
  if (!is_sire && p.sex == 'M') log.add("dam recorded as male (kept)", where + "dam " + p.id + " of " + child.id);
  // Dates are YYYYMMDD strings of equal length, so string order is date order; an unknown date on
  // either side skips the check.
  if (child.date != "00000000" && p.date != "00000000" && child.date < p.date) {
    log.add("animal born before its parent (kept)", where + child.id + " born " + child.date + ", " +
                                                         (is_sire ? "sire " : "dam ") + p.id + " born " + p.date);
  }
}

}  // namespace

Pedigree order_pedigree(PedTable&& t, ImportLog& log) {
  drop_repeats(t, log);
  add_missing_parents(t, log);
  const size_t n = t.recs.size();
  std::unordered_map<std::string, int64_t> idx;
  for (size_t i = 0; i < n; ++i) idx.emplace(t.recs[i].id, static_cast<int64_t>(i));
  std::vector<int64_t> sire(n, -1), dam(n, -1);
  for (size_t i = 0; i < n; ++i) {
    const PedRecord& r = t.recs[i];
    // idx.at finds every non-empty parent, since add_missing_parents gave each one a record.
    if (!r.sire.empty()) sire[i] = idx.at(r.sire);
    if (!r.dam.empty()) dam[i] = idx.at(r.dam);
    if (sire[i] >= 0) check_parent(t, r, t.recs[static_cast<size_t>(sire[i])], true, log);
    if (dam[i] >= 0) check_parent(t, r, t.recs[static_cast<size_t>(dam[i])], false, log);
    if (sire[i] >= 0 && sire[i] == dam[i]) log.add("same animal recorded as sire and dam (kept)", at_line(t.path, r.line) + r.id);
  }
  const std::vector<size_t> order = parents_first(t, sire, dam);
  int64_t moved = 0;
  // Counts positions whose record changed; order 1,0,2 counts two.
  for (size_t k = 0; k < n; ++k) moved += order[k] != k;
  if (moved > 0) log.add_count("records moved so that parents come before progeny", moved, "");

  Pedigree p;
  p.path = t.path;
  p.has_dates = t.has_dates;
  std::vector<int32_t> rowof(n);
  // rowof inverts order: order {2,0,1} gives rowof[2]=1, rowof[0]=2, rowof[1]=3.
  for (size_t k = 0; k < n; ++k) rowof[order[k]] = static_cast<int32_t>(k + 1);
  p.recs.reserve(n);
  p.sire.reserve(n);
  p.dam.reserve(n);
  for (size_t k = 0; k < n; ++k) {
    const size_t i = order[k];
    // Because parents are placed first, a parent's row is always lower than its child's row.
    p.sire.push_back(sire[i] < 0 ? 0 : rowof[static_cast<size_t>(sire[i])]);
    p.dam.push_back(dam[i] < 0 ? 0 : rowof[static_cast<size_t>(dam[i])]);
    p.row.emplace(t.recs[i].id, static_cast<int32_t>(k + 1));
    p.recs.push_back(std::move(t.recs[i]));
  }
  return p;
}

}  // namespace timp
