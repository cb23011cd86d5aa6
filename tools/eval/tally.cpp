/*
 * Scores the report lines of one run against the truth, filling one right/wrong/missed tally per
 * table row. Evaluator indexes the lines by animal. run then checks each searched animal's
 * recorded parents and maternal grandsire, and scans all lines for sires and dams found, paternal
 * grandsires and maternal great-grandsires, and finally sib and clone pairs. right and wrong come
 * from the report's verdicts, while missed counts cases the truth says a verdict should have
 * caught. The check percentages of true and wrong recorded parents are collected alongside.
 */
#include "eval/tally.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

namespace teval {

namespace {

// Rows in table order.
enum RowId {
  // The five MGS rows and the five MGGS rows must stay consecutive in the order confirmed,
  // rejected, fixed, added, substituted, because ancestor reaches them as first + 1 to first + 4.
  // kRowNames must follow the same order.
  kSireRejected, kSireKept, kDamRejected, kDamKept, kSireAdded, kSireReplaced,
  kPgsConfirmed, kPgsRejected,
  kMgsConfirmed, kMgsRejected, kMgsFixed, kMgsAdded, kMgsSubstituted,
  kMggsConfirmed, kMggsRejected, kMggsFixed, kMggsAdded, kMggsSubstituted,
  kDamAdded, kDamReplaced, kFullSibs, kClones, kClonesRejected, kRowCount
};

const std::pair<const char*, const char*> kRowNames[kRowCount] = {
    {"recorded sire rejected", "SIRE FIX/LOW/DEL (90)"},
    {"recorded sire kept", "no such line"},
    {"recorded dam rejected", "DAM1 DEL"},
    {"recorded dam kept", "no DAM1 line"},
    {"sire found, none recorded", "SIRE ADD/FIX, 1st"},
    {"sire found, replacing recorded", "SIRE ADD/FIX, 1st"},
    {"PGS confirmed", "PGS 1/2/3"},
    {"PGS rejected", "PGS DEL"},
    {"MGS confirmed", "MGS 1/2/3, or none (OK)"},
    {"MGS rejected", "MGS FIX/DEL"},
    {"MGS fixed", "MGS FIX, 1st"},
    {"MGS added", "MGS ADD, 1st"},
    {"MGS substituted", "MGS SUB, 1st"},
    {"MGGS confirmed", "MGGS 1/2/3"},
    {"MGGS rejected", "MGGS FIX/DEL"},
    {"MGGS fixed", "MGGS FIX, 1st"},
    {"MGGS added", "MGGS ADD, 1st"},
    {"MGGS substituted", "MGGS SUB, 1st"},
    {"dam found, none recorded", "DAM3/DAM4, 1st"},
    {"dam found, replacing recorded", "DAM3/DAM4, 1st"},
    {"full sibs", "FSIB (pairs)"},
    {"clones", "CLON OK/ADD (pairs)"},
    {"listed clones rejected", "CLON DEL (pairs)"},
};

bool rank_code(const std::string& c) { return c == " 1  " || c == " 2  " || c == " 3  "; }

class Evaluator {
 public:
  Evaluator(const Truth& t, const Genomes& g, const std::vector<ReportLine>& lines)
      : t_(t), g_(g), lines_(lines) {
    // Lines are indexed by animal in file order, so line_of returns the earliest line with a given
    // tag.
    for (size_t i = 0; i < lines.size(); ++i) by_animal_[lines[i].animal].push_back(i);
    r_.rows.resize(kRowCount);
    for (int i = 0; i < kRowCount; ++i) {
      r_.rows[static_cast<size_t>(i)].name = kRowNames[i].first;
      r_.rows[static_cast<size_t>(i)].lines = kRowNames[i].second;
    }
  }
  EvalResult run();

 private:
  Tally& row(RowId id) { return r_.rows[static_cast<size_t>(id)].t; }
  const ReportLine* line_of(int32_t a, const char* tag) const;
  bool has_line(int32_t a, const char* tag, std::initializer_list<const char*> codes) const;
  void parent_checks(int32_t a);
  void parent_found(const char* tag1, const char* tag2, bool sire, RowId none, RowId replacing);
  void pgs(const ReportLine& l);
  void ancestor(int32_t m, int32_t truth, const std::string& code, int32_t found, RowId first);
  void mgs(int32_t a);
  void pairs();

  const Truth& t_;
  const Genomes& g_;
  const std::vector<ReportLine>& lines_;
  std::unordered_map<int32_t, std::vector<size_t>> by_animal_;
  EvalResult r_;
};

const ReportLine* Evaluator::line_of(int32_t a, const char* tag) const {
  auto it = by_animal_.find(a);
  if (it == by_animal_.end()) return nullptr;
  for (size_t i : it->second) {
    if (lines_[i].tag == tag) return &lines_[i];
  }
  return nullptr;
}

bool Evaluator::has_line(int32_t a, const char* tag, std::initializer_list<const char*> codes) const {
  auto it = by_animal_.find(a);
  if (it == by_animal_.end()) return false;
  for (size_t i : it->second) {
    const ReportLine& l = lines_[i];
    if (l.tag != tag) continue;
    for (const char* c : codes) {
      if (l.code == c) return true;
    }
  }
  return false;
}

void Evaluator::parent_checks(int32_t a) {
  struct Check {
    int32_t rec, truth;
    float limit;
    bool rejected;
    RowId rej, kept;
    std::vector<float>*right, *wrong;
  };
  // A rejected sire always gets the sire verdict's line (expected 90), a rejected dam
  // a DAM1 line.
  bool sire_rej = false;
  if (auto it = by_animal_.find(a); it != by_animal_.end()) {
    for (size_t i : it->second) {
      const ReportLine& l = lines_[i];
      if (l.tag == "SIRE" && l.num[0] == 90.0f && (l.code == "FIX " || l.code == "LOW " || l.code == "DEL ")) {
        sire_rej = true;
      }
    }
  }
  // The 60 percent sire limit and the 40 percent dam limit only decide disagree; the tallies
  // follow the report's verdict.
  const Check checks[2] = {
      {t_.rs(a), t_.ts(a), 60.0f, sire_rej, kSireRejected, kSireKept, &r_.sire_true, &r_.sire_wrong},
      {t_.rd(a), t_.td(a), 40.0f, has_line(a, "DAM1", {"DEL "}), kDamRejected, kDamKept, &r_.dam_true,
       &r_.dam_wrong}};
  for (const Check& c : checks) {
    // Missing recorded parents and recorded parents without haplotypes get no check and are not
    // tallied.
    if (!g_.has(c.rec)) continue;
    const float pct = g_.check(a, c.rec);
    const bool wrong = !t_.same(c.rec, c.truth);
    (wrong ? c.wrong : c.right)->push_back(pct);
    // disagree counts verdicts that go against the percentage, for example a sire at 55 percent
    // that was kept or a dam at 45 that was rejected.
    if ((pct < c.limit) != c.rejected) ++r_.disagree;
    // A rejection is right when the recorded parent is wrong. Rejecting a true parent is also a
    // miss for the kept row, and keeping a wrong one is a miss for the rejected row.
    if (c.rejected) {
      ++(wrong ? row(c.rej).right : row(c.rej).wrong);
      if (!wrong) ++row(c.kept).missed;
    } else {
      ++(wrong ? row(c.kept).wrong : row(c.kept).right);
      if (wrong) ++row(c.rej).missed;
    }
  }
}

void Evaluator::parent_found(const char* tag1, const char* tag2, bool sire, RowId none, RowId replacing) {
  std::set<int32_t> found_right;
  for (const ReportLine& l : lines_) {
    // Sire lines count only with code ADD or FIX, while every DAM3 or DAM4 line counts. The row
    // depends on whether a parent was recorded, and the first related animal is the candidate.
    if (l.tag != tag1 && l.tag != tag2) continue;
    if (sire && l.code != "ADD " && l.code != "FIX ") continue;
    const int32_t a = l.animal;
    const int32_t rec = sire ? t_.rs(a) : t_.rd(a), truth = sire ? t_.ts(a) : t_.td(a);
    Tally& r = row(rec < 0 ? none : replacing);
    if (t_.same(l.rel[0], truth)) {
      ++r.right;
      found_right.insert(a);
    } else {
      ++r.wrong;
    }
  }
  // A miss is a searched animal whose true parent has haplotypes, is not the recorded one and was
  // not found right by any line.
  for (int32_t a = 0; a < static_cast<int32_t>(t_.a.size()); ++a) {
    if (!g_.searched[static_cast<size_t>(a)]) continue;
    const int32_t rec = sire ? t_.rs(a) : t_.rd(a), truth = sire ? t_.ts(a) : t_.td(a);
    if (g_.has(truth) && !t_.same(rec, truth) && !found_right.count(a)) ++row(rec < 0 ? none : replacing).missed;
  }
}

void Evaluator::pgs(const ReportLine& l) {
  // Only lines about a recorded paternal grandsire (the recorded sire has no
  // haplotypes) confirm or reject one.
  if (l.anc < 0) return;
  const int32_t truth = t_.ts(t_.ts(l.animal));
  const bool right = t_.same(l.anc, truth);
  // Confirmation needs a rank code; a true grandsire with haplotypes that gets any other code is a
  // miss.
  if (rank_code(l.code)) {
    ++(right ? row(kPgsConfirmed).right : row(kPgsConfirmed).wrong);
  } else if (right && g_.has(l.anc)) {
    ++row(kPgsConfirmed).missed;
  }
  // Only DEL rejects; a wrong recorded grandsire with haplotypes that is not rejected is a miss.
  if (l.code == "DEL ") {
    ++(right ? row(kPgsRejected).wrong : row(kPgsRejected).right);
  } else if (!right && g_.has(l.anc)) {
    ++row(kPgsRejected).missed;
  }
}

// One verdict about a maternal grandsire or great-grandsire: `m` the recorded one,
// `found` the best candidate. The five rows follow `first` in the order confirmed,
// rejected, fixed, added, substituted.
void Evaluator::ancestor(int32_t m, int32_t truth, const std::string& code, int32_t found, RowId first) {
  Tally& conf = row(first);
  Tally& rej = row(static_cast<RowId>(first + 1));
  const bool right = t_.same(m, truth);
  // OK counts as a confirmation here alongside the rank codes, and both FIX and DEL reject.
  if (rank_code(code) || code == "OK  ") {
    ++(right ? conf.right : conf.wrong);
  } else if (right && g_.has(m)) {
    ++conf.missed;
  }
  if (code == "FIX " || code == "DEL ") {
    ++(right ? rej.wrong : rej.right);
  } else if (!right && g_.has(m)) {
    ++rej.missed;
  }
  // Each finding row counts the lines with its code, right when the candidate is the true
  // ancestor. It counts a miss when the row applies, the true ancestor has haplotypes and no line
  // hit. A wrong candidate in an applying row therefore counts as both wrong and missed.
  auto finding = [&](RowId id, const char* c, bool applies) {
    Tally& r = row(id);
    bool hit = false;
    if (code == c) {
      hit = t_.same(found, truth);
      ++(hit ? r.right : r.wrong);
    }
    if (!hit && applies && g_.has(truth)) ++r.missed;
  };
  // FIX applies to a wrong recorded ancestor with haplotypes, ADD to none recorded (any negative
  // m), and SUB to a wrong recorded ancestor without haplotypes.
  finding(static_cast<RowId>(first + 2), "FIX ", g_.has(m) && !right);
  finding(static_cast<RowId>(first + 3), "ADD ", m < 0);
  finding(static_cast<RowId>(first + 4), "SUB ", m >= 0 && !g_.has(m) && !right);
}

void Evaluator::mgs(int32_t a) {
  const int32_t truth = t_.ts(t_.td(a));
  if (const ReportLine* l = line_of(a, "MGS")) {
    ancestor(l->anc, truth, l->code, l->rel[0], kMgsConfirmed);
    return;
  }
  // No line: the recorded maternal grandsire was accepted without a scan when the
  // animal reached that step, which needs a kept sire and is skipped when both
  // parents were kept and the sire has typed genotypes.
  const int32_t sire = t_.rs(a), dam = t_.rd(a);
  // The inference uses the same 60 and 40 percent limits as the parent checks, not the report's
  // verdicts.
  if (!g_.has(sire) || g_.check(a, sire) < 60.0f) return;
  const bool dam_kept = g_.has(dam) && g_.check(a, dam) >= 40.0f;
  if (dam_kept && t_.a[static_cast<size_t>(sire)].code > 0) return;
  const bool dam_rejected = g_.has(dam) && !dam_kept;
  // After a rejected dam there is no recorded grandsire to accept (m = -1, which has no
  // haplotypes). Otherwise m is the recorded dam's recorded sire, tallied only if it has
  // haplotypes.
  const int32_t m = dam_rejected ? -1 : t_.rs(dam);
  if (g_.has(m)) ancestor(m, truth, "OK  ", -1, kMgsConfirmed);
}

void Evaluator::pairs() {
  // Pairs are stored smaller index first, so a line for A with B and a line for B with A count
  // once.
  auto key = [](int32_t x, int32_t y) { return std::make_pair(std::min(x, y), std::max(x, y)); };
  std::set<std::pair<int32_t, int32_t>> sibs, clones, unclones;
  for (const ReportLine& l : lines_) {
    // Lines naming the unknown animal are passed over, and a CLON DEL line goes into the rejected
    // set.
    if (l.anc == -1) continue;
    if (l.tag == "FSIB") sibs.insert(key(l.animal, l.anc));
    if (l.tag == "CLON") (l.code == "DEL " ? unclones : clones).insert(key(l.animal, l.anc));
  }
  auto full_sibs = [&](int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && t_.same(t_.ts(x), t_.ts(y)) && t_.same(t_.td(x), t_.td(y));
  };
  for (const auto& [x, y] : sibs) ++(full_sibs(x, y) ? row(kFullSibs).right : row(kFullSibs).wrong);
  for (const auto& [x, y] : clones) ++(t_.same(x, y) && x != y ? row(kClones).right : row(kClones).wrong);
  for (const auto& [x, y] : unclones) ++(t_.same(x, y) ? row(kClonesRejected).wrong : row(kClonesRejected).right);
  // True pairs among the genotyped animals, at least one of them searched. Full-sib
  // lines are written only when a parent lacks haplotypes, so only those pairs count.
  std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> families;
  std::map<int32_t, std::vector<int32_t>> groups;
  for (int32_t a = 0; a < static_cast<int32_t>(t_.a.size()); ++a) {
    if (!g_.has(a)) continue;
    const TruthAnimal& x = t_.a[static_cast<size_t>(a)];
    // Families group genotyped animals whose true sire and dam are both known, and clone groups
    // gather genotyped animals by their truth clone number.
    if (x.ts >= 0 && x.td >= 0) families[{x.ts, x.td}].push_back(a);
    if (x.clone >= 0) groups[x.clone].push_back(a);
  }
  auto searched = [&](int32_t x) { return g_.searched[static_cast<size_t>(x)] != 0; };
  for (const auto& [parents, kids] : families) {
    // Families where both true parents have haplotypes are passed over. Within a family, only
    // same-sex pairs that t.same does not join are expected.
    if (g_.has(parents.first) && g_.has(parents.second)) continue;
    for (size_t i = 0; i < kids.size(); ++i) {
      for (size_t j = i + 1; j < kids.size(); ++j) {
        const int32_t x = kids[i], y = kids[j];
        if (t_.a[static_cast<size_t>(x)].sex != t_.a[static_cast<size_t>(y)].sex || t_.same(x, y)) continue;
        if ((searched(x) || searched(y)) && !sibs.count(key(x, y))) ++row(kFullSibs).missed;
      }
    }
  }
  for (const auto& [k, members] : groups) {
    for (size_t i = 0; i < members.size(); ++i) {
      for (size_t j = i + 1; j < members.size(); ++j) {
        const int32_t x = members[i], y = members[j];
        // Every pair in a clone group with at least one searched member and no clone line is a
        // miss.
        if ((searched(x) || searched(y)) && !clones.count(key(x, y))) ++row(kClones).missed;
      }
    }
  }
}

EvalResult Evaluator::run() {
  r_.animals = static_cast<int64_t>(t_.a.size());
  for (int32_t a = 0; a < static_cast<int32_t>(t_.a.size()); ++a) {
    if (!g_.searched[static_cast<size_t>(a)]) continue;
    ++r_.searched;
    parent_checks(a);
    mgs(a);
  }
  parent_found("SIRE", "SIRE", true, kSireAdded, kSireReplaced);
  parent_found("DAM3", "DAM4", false, kDamAdded, kDamReplaced);
  for (const ReportLine& l : lines_) {
    if (l.tag == "PGS") pgs(l);
    if (l.tag == "MGGS") ancestor(l.anc, t_.ts(t_.td(t_.td(l.animal))), l.code, l.rel[0], kMggsConfirmed);
  }
  pairs();
  return std::move(r_);
}

void percent(std::FILE* out, int64_t num, int64_t den) {
  // A zero denominator prints "-" in the same ten characters a percentage takes.
  if (den == 0) {
    std::fprintf(out, " %9s", "-");
  } else {
    std::fprintf(out, " %8.1f%%", 100.0 * static_cast<double>(num) / static_cast<double>(den));
  }
}

}  // namespace

const Tally* EvalResult::find(std::string_view name) const {
  for (const Row& r : rows) {
    if (r.name == name) return &r.t;
  }
  return nullptr;
}

EvalResult evaluate(const Truth& t, const Genomes& g, const std::vector<ReportLine>& lines) {
  Evaluator e(t, g, lines);
  return e.run();
}

void print_table(const EvalResult& r, std::FILE* out) {
  std::fprintf(out, "%lld genotyped animals searched, %lld animals in the truth file\n\n",
               static_cast<long long>(r.searched), static_cast<long long>(r.animals));
  std::fprintf(out, "%-31s %-24s %7s %7s %7s %10s %10s\n", "verdict", "report lines", "right", "wrong", "missed",
               "precision", "recall");
  for (const Row& row : r.rows) {
    const Tally& t = row.t;
    std::fprintf(out, "%-31s %-24s %7lld %7lld %7lld", row.name.c_str(), row.lines.c_str(),
                 static_cast<long long>(t.right), static_cast<long long>(t.wrong), static_cast<long long>(t.missed));
    // Precision is right / (right + wrong) and recall is right / (right + missed). For example, 8
    // right, 2 wrong and 0 missed give 80.0% and 100.0%.
    percent(out, t.right, t.right + t.wrong);
    percent(out, t.right, t.right + t.missed);
    std::fputc('\n', out);
  }
  if (r.disagree > 0) {
    std::fprintf(out, "\nnote: %lld recorded parents were rejected or kept against their check percentage\n",
                 static_cast<long long>(r.disagree));
  }
}

}  // namespace teval
