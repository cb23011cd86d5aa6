/*
 * Builds the Herd: each row of the ordered pedigree gets an animal number from a Numberer, which
 * with an earlier import starts from that import's map, so earlier animals keep their numbers and
 * new ones follow. The records of ../pedigrees.txt come either from the pedigree rows or from a
 * separate population table. Identifiers are made only once every number is known, and the lists
 * are applied last. The vectors num, imputed and expect_typed are indexed by row - 1, and row 0
 * from ped.find means the ID is not in the pedigree.
 */
#include "import/animals.h"

#include <unordered_map>
#include <unordered_set>

#include "import/errors.h"
#include "import/ids.h"
#include "import/lists.h"

namespace timp {

namespace {

// Animal numbers by original ID: those given before keep theirs, a new ID gets the
// next number.
struct Numberer {
  // The orig list of these Animals grows with each new ID, so number n is always orig[n - 1].
  Animals& a;
  std::unordered_map<std::string, int64_t> by_id;
  int64_t take(const std::string& id) {
    // A new ID gets orig.size() + 1: with 3 IDs known, the next one gets 4 and becomes orig[3]. A
    // known ID returns its number and appends nothing.
    const auto [it, fresh] = by_id.emplace(id, static_cast<int64_t>(a.orig.size()) + 1);
    if (fresh) a.orig.push_back(id);
    return it->second;
  }
};

PopRecord pop_record(const PedRecord& r, int64_t num, int64_t sire, int64_t dam) {
  PopRecord p;
  p.sex = r.sex;
  p.num = num;
  p.sire = sire;
  p.dam = dam;
  p.date = r.date;
  return p;
}

// ../pedigrees.txt from a larger table: its animals that the pedigree lacks are
// numbered after the pedigree's.
void read_population(const std::string& path, Herd& h, Numberer& nums, ImportLog& log) {
  // A path ending in ".fam" is read in that layout.
  PedTable t = read_pedigree_table(path, path.size() > 4 && path.compare(path.size() - 4, 4, ".fam") == 0, log);
  std::unordered_set<std::string> listed;  // in the pedigree or this table (not only in an earlier import)
  for (const PedRecord& r : h.ped.recs) listed.insert(r.id);
  // Every animal of the table is numbered before any record is written, so a parent listed further
  // down the table already has a number.
  for (const PedRecord& r : t.recs) {
    nums.take(r.id);
    listed.insert(r.id);
  }
  const auto& num = nums.by_id;
  std::unordered_map<std::string, int32_t> seen;
  for (const PedRecord& r : t.recs) {
    // The first record of a repeated ID is kept, and later ones only log; the number was already
    // given in the loop above.
    if (!seen.emplace(r.id, r.line).second) {
      log.add("repeated animal in the population table passed over", at_line(path, r.line) + r.id);
      continue;
    }
    auto parent = [&](const std::string& id) -> int64_t {
      if (id.empty()) return 0;
      // A parent known only from an earlier import is absent from `listed`, so it is written as 0.
      // Any listed ID was taken above, so num.at finds it.
      if (listed.count(id) != 0) return num.at(id);
      log.add("parents in the population table without a record (written as 0)", at_line(path, r.line) + id);
      return 0;
    };
    const int64_t s = parent(r.sire), d = parent(r.dam);
    h.population.push_back(pop_record(r, num.at(r.id), s, d));
  }
}

void read_lists(const ImportOptions& o, Herd& h, ImportLog& log) {
  if (!o.imputed.empty()) {
    for (const ListedId& x : read_id_list(o.imputed, log)) {
      const int32_t r = h.ped.find(x.id);
      if (r == 0) {
        log.add("IDs of the imputed-only list without a pedigree record", at_line(o.imputed, x.line) + x.id);
        continue;
      }
      // An animal listed as imputed only is also expected to have genotypes, which later causes a
      // log entry when it is absent from the VCF.
      h.imputed[static_cast<size_t>(r - 1)] = 1;
      h.expect_typed[static_cast<size_t>(r - 1)] = 1;
    }
  }
  if (o.clones.empty()) return;
  for (const auto& g : read_clone_groups(o.clones, log)) {
    std::vector<int64_t> nums;
    for (const ListedId& x : g) {
      const int32_t r = h.ped.find(x.id);
      if (r == 0) {
        log.add("IDs of the clone groups without a pedigree record (left out)", at_line(o.clones, x.line) + x.id);
        continue;
      }
      nums.push_back(h.num[static_cast<size_t>(r - 1)]);
      h.expect_typed[static_cast<size_t>(r - 1)] = 1;
    }
    // The size counts only the IDs found in the pedigree, so a group of three with one unknown ID
    // is still kept. The first ID found is the group's key.
    if (nums.size() >= 2) {
      h.clones.push_back(std::move(nums));
    } else {
      log.add("clone groups of fewer than two known animals (left out)", at_line(o.clones, g.front().line) + g.front().id);
    }
  }
}

}  // namespace

Herd read_herd(const ImportOptions& o, const Earlier* earlier, ImportLog& log) {
  Herd h;
  // Numbers follow the order from order_pedigree, which is why `row` (1-based) is used everywhere
  // below.
  h.ped = order_pedigree(read_pedigree_table(o.pedigree, o.fam, log), log);
  if (!h.ped.has_dates) {
    log.note("note: " + o.pedigree + " gives no birth dates: every date is 00000000, so tavrel's searches for "
             "unrecorded parents find no candidate old enough; the recorded parents are still checked");
  }
  const size_t n = h.ped.recs.size();
  Numberer nums{h.animals, {}};
  if (earlier != nullptr) {
    // The earlier IDs and their numbers are loaded before any pedigree row is numbered; otherwise
    // numbering would restart at 1.
    h.animals.orig = earlier->orig;
    nums.by_id = earlier->number;
  }
  for (const PedRecord& r : h.ped.recs) h.num.push_back(nums.take(r.id));
  h.imputed.assign(n, 0);
  h.expect_typed.assign(n, 0);
  for (size_t i = 0; i < n; ++i) h.expect_typed[i] = h.ped.recs[i].genotyped == 1;
  if (o.population.empty()) {
    // Parent row 0 means no recorded parent and becomes number 0.
    auto number = [&](int32_t row) { return row == 0 ? int64_t{0} : h.num[static_cast<size_t>(row - 1)]; };
    for (size_t i = 0; i < n; ++i) {
      h.population.push_back(pop_record(h.ped.recs[i], h.num[i], number(h.ped.sire[i]), number(h.ped.dam[i])));
    }
  } else {
    read_population(o.population, h, nums, log);
  }
  // Runs after the population table, which may add animals. The earlier identifiers are passed in
  // so that earlier animals keep theirs.
  h.animals.ident = make_identifiers(h.animals.orig, earlier != nullptr ? earlier->ident : std::vector<std::string>{}, log);
  read_lists(o, h, log);
  return h;
}

}  // namespace timp
