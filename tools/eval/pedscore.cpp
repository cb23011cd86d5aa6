/*
 * Builds pedigrees as per-animal sire and dam truth indices and tallies each pedigree against the
 * truth. recorded_pedigree copies the truth file's recorded parents. read_pedigree starts from
 * that copy and overwrites only the animals a pedigree file lists. score_pedigree then yields
 * seven rows per pedigree: three for sires, three for dams and one for maternal grandsires.
 * print_pedigree_table lays these rows side by side, pedigree by pedigree.
 */
#include "eval/pedscore.h"

#include <charconv>
#include <fstream>

namespace teval {

namespace {

// Genotyped means a nonnegative code in the truth file; a negative index counts as not genotyped.
bool genotyped(const Truth& t, int32_t x) { return x >= 0 && t.a[static_cast<size_t>(x)].code >= 0; }

// Fields of a free-form line: blanks, tabs or commas between, quotes kept whole.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> f;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ',')) ++i;
    if (i >= line.size()) break;
    std::string v;
    // A quoted field runs to the matching quote, blanks and commas included, and the quotes are
    // dropped. An unclosed quote takes the rest of the line.
    if (line[i] == '"' || line[i] == '\'') {
      const char q = line[i++];
      while (i < line.size() && line[i] != q) v.push_back(line[i++]);
      ++i;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',') v.push_back(line[i++]);
    }
    f.push_back(v);
  }
  return f;
}

// Succeeds only if the whole field is one integer, so 12x and an empty field fail.
bool to_num(const std::string& s, int32_t& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The rows of one role (0 sire, 1 dam).
void role_rows(const Truth& t, const PedParents& p, int role, std::vector<PedRow>& out) {
  const char* who = role == 0 ? "sire" : "dam";
  PedRow kept{std::string("true ") + who + " kept", "recorded true", {}};
  PedRow removed{std::string("wrong ") + who + " removed or replaced", "genotyped, recorded wrong with haplotypes", {}};
  PedRow found{std::string(who) + " found where missing or wrong", "genotyped, true with haplotypes", {}};
  for (size_t i = 0; i < t.a.size(); ++i) {
    const int32_t x = static_cast<int32_t>(i);
    const int32_t tru = role == 0 ? t.ts(x) : t.td(x);
    const int32_t rec = role == 0 ? t.rs(x) : t.rd(x);
    const int32_t now = role == 0 ? p.sire[i] : p.dam[i];
    // Both flags use t.same as well as index equality, so a new parent that t.same joins with the
    // recorded one is not a change.
    const bool rec_true = rec >= 0 && t.same(rec, tru);
    const bool changed = !(now == rec || t.same(now, rec));
    if (rec_true) {
      // A true recorded parent is kept, or lost (a wrong removal).
      (t.same(now, tru) ? kept.t.right : kept.t.missed)++;
      if (changed) removed.t.wrong++;
    } else if (rec >= 0 && genotyped(t, x) && genotyped(t, rec)) {
      (changed ? removed.t.right : removed.t.missed)++;
    }
    // found.wrong counts every change to a parent other than the true one for a genotyped animal,
    // whatever was recorded. right and missed count only where the true parent is genotyped and
    // the record lacks it or has it wrong.
    if (changed && now >= 0 && !t.same(now, tru) && genotyped(t, x)) found.t.wrong++;
    if (genotyped(t, x) && genotyped(t, tru) && !rec_true) (t.same(now, tru) ? found.t.right : found.t.missed)++;
  }
  out.push_back(kept);
  out.push_back(removed);
  out.push_back(found);
}

}  // namespace

PedParents recorded_pedigree(const Truth& t) {
  PedParents p;
  p.name = "recorded";
  for (const TruthAnimal& a : t.a) {
    p.sire.push_back(a.rs);
    p.dam.push_back(a.rd);
  }
  return p;
}

bool read_pedigree(const std::string& path, const Truth& t, PedParents& p, std::string& err) {
  std::ifstream in(path);
  if (!in) {
    err = "cannot read " + path;
    return false;
  }
  // Animals the file does not list keep their recorded parents, and a later record for the same
  // animal overwrites an earlier one.
  p = recorded_pedigree(t);
  p.name = path;
  std::vector<bool> seen(t.a.size(), false);
  std::string line;
  long lineno = 0;
  while (std::getline(in, line)) {
    ++lineno;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> f = fields(line);
    if (f.empty()) continue;
    int32_t num = 0, s = 0, d = 0;
    // Field 0 (sex) is not read. Fields 1 to 3 hold the animal, sire and dam numbers, and a
    // non-integer in any of them fails the whole read.
    if (f.size() < 4 || !to_num(f[1], num) || !to_num(f[2], s) || !to_num(f[3], d)) {
      err = path + " line " + std::to_string(lineno) + ": not a pedigree record";
      return false;
    }
    const int32_t x = t.find(num);
    if (x < 0) continue;
    seen[static_cast<size_t>(x)] = true;
    // A sire or dam number of 0 or less means no parent. Any other number is stored as whatever
    // t.find returns for it.
    p.sire[static_cast<size_t>(x)] = s > 0 ? t.find(s) : -1;
    p.dam[static_cast<size_t>(x)] = d > 0 ? t.find(d) : -1;
  }
  return true;
}

std::vector<PedRow> score_pedigree(const Truth& t, const PedParents& p) {
  std::vector<PedRow> rows;
  role_rows(t, p, 0, rows);
  role_rows(t, p, 1, rows);
  // Dams without haplotypes with genotyped progeny: their sire is the maternal
  // grandsire of that progeny.
  std::vector<bool> mother(t.a.size(), false);
  // mother marks every true dam of an animal whose truth code is nonnegative.
  for (size_t i = 0; i < t.a.size(); ++i) {
    const int32_t d = t.a[i].td;
    if (d >= 0 && t.a[i].code >= 0) mother[static_cast<size_t>(d)] = true;
  }
  PedRow mgs{"MGS of dams without haplotypes", "true sire with haplotypes, recorded missing or wrong", {}};
  for (size_t i = 0; i < t.a.size(); ++i) {
    const TruthAnimal& a = t.a[i];
    // Only females with a negative code that are true dams of genotyped animals are scored. Their
    // pedigree sire is compared with their own recorded and true sires.
    if (!mother[i] || a.code >= 0 || a.sex != 'F') continue;
    const int32_t now = p.sire[i];
    const bool changed = !(now == a.rs || t.same(now, a.rs));
    if (changed && now >= 0 && !t.same(now, a.ts)) mgs.t.wrong++;
    if (genotyped(t, a.ts) && !t.same(a.rs, a.ts)) (t.same(now, a.ts) ? mgs.t.right : mgs.t.missed)++;
  }
  rows.push_back(mgs);
  return rows;
}

void print_pedigree_table(const std::vector<PedParents>& peds, const std::vector<std::vector<PedRow>>& rows,
                          std::FILE* out) {
  std::fprintf(out, "Pedigrees scored against the truth (precision = right / (right + wrong), recall = right / "
                    "(right + missed)):\n");
  for (size_t k = 0; k < peds.size(); ++k) std::fprintf(out, "  [%zu] %s\n", k + 1, peds[k].name.c_str());
  std::fprintf(out, "\n%-40s %4s %8s %8s %8s %8s %8s\n", "kind", "ped", "right", "wrong", "missed", "prec %",
               "recall %");
  if (rows.empty()) return;
  // Output goes row index by row index, one line per pedigree, with the row name only on the first
  // line. Each rows[k] must therefore have as many rows as rows[0]; score_pedigree always gives
  // seven.
  for (size_t r = 0; r < rows[0].size(); ++r) {
    for (size_t k = 0; k < rows.size(); ++k) {
      const Tally& x = rows[k][r].t;
      const int64_t pd = x.right + x.wrong, rd = x.right + x.missed;
      // A zero denominator prints "-". For example, 90 right and 10 wrong give a precision of
      // 90.00.
      char prec[16] = "-", rec[16] = "-";
      if (pd > 0) std::snprintf(prec, sizeof prec, "%.2f", 100.0 * static_cast<double>(x.right) / pd);
      if (rd > 0) std::snprintf(rec, sizeof rec, "%.2f", 100.0 * static_cast<double>(x.right) / rd);
      std::fprintf(out, "%-40s %4zu %8lld %8lld %8lld %8s %8s\n", k == 0 ? rows[k][r].name.c_str() : "", k + 1,
                   static_cast<long long>(x.right), static_cast<long long>(x.wrong),
                   static_cast<long long>(x.missed), prec, rec);
    }
  }
  std::fprintf(out, "\nScopes: kept = animals whose recorded parent is the true one (missed = lost); removed = "
                    "genotyped animals whose wrong recorded parent has haplotypes (wrong = true parents changed); "
                    "found = genotyped animals whose true parent has haplotypes and is not recorded (wrong = "
                    "parents put in that are not the true one); MGS = dams without haplotypes with genotyped "
                    "progeny, true sire with haplotypes and not recorded.\n");
}

}  // namespace teval
