/*
 * Builds the repair's outputs: the suggested parents of each row and the two files written from
 * them. recorded_parents copies the parent numbers as pedigree.file recorded them, and
 * apply_decisions overwrites those a decision changes. write_pedigree emits one free-form record
 * per row 1..nfile through pedigree_line. write_changes emits kChangesHeader and one tab-separated
 * line per decision. Both write path.tmp first, and finish renames it over path, removing the
 * temporary file on any failure so that no partly written file is left under the final name.
 */
#include "repair/output.h"

#include <cstdio>

#include "common/outbuf.h"

namespace trep {

const char kChangesHeader[] =
    "animal\trole\trecorded\tsuggested\taction\tpass\trecorded_opposing\trecorded_shared\tcandidate\t"
    "candidate_opposing\tcandidate_shared\trunner_up\trunner_up_opposing\trunner_up_shared\tnote\ttavrel";

namespace {

// A value stays bare only when it is non-empty, does not start with a blank, and holds no blank,
// comma, quote or tab. Otherwise it is wrapped in double quotes with each inner double quote
// doubled: A"B becomes "A""B", and an empty string becomes "".
std::string quoted_if_needed(std::string s) {
  bool plain = !s.empty() && s.front() != ' ';
  for (char c : s) plain = plain && c != ' ' && c != ',' && c != '"' && c != '\'' && c != '\t';
  if (plain) return s;
  std::string q = "\"";
  for (char c : s) {
    q.push_back(c);
    if (c == '"') q.push_back('"');
  }
  q.push_back('"');
  return q;
}

std::string name_of(const Population& p, int32_t number, const std::unordered_map<int32_t, std::string>& ids) {
  (void)p;
  // Zero or negative numbers (no parent) print as 0. A number missing from ids prints as itself,
  // so without ids.tsv the file shows animal numbers.
  if (number <= 0) return "0";
  const auto it = ids.find(number);
  return it != ids.end() ? it->second : std::to_string(number);
}

void share(tools::OutBuf& f, const Evidence& e, int32_t n) {
  // Unscored evidence prints a dash in both of its columns, so every line keeps the header's
  // column count.
  if (!e.scored) {
    f.text("\t-\t-");
    return;
  }
  // The first column is the opposing share opp/known, taken as 1.0 when no segment was known.
  f.ch('\t').real(e.pc.known > 0 ? static_cast<double>(e.pc.opp) / e.pc.known : 1.0, 0, 3);
  // Of the autosomal segments; of the segments compared when n is 0 (the
  // maternal haplotypes of a dam's progeny).
  const int32_t den = n > 0 ? n : e.pc.known;
  f.ch('\t').real(den > 0 ? static_cast<double>(e.pc.shared) / den : 0.0, 0, 3);
}

bool finish(tools::OutBuf& f, const std::string& tmp, const std::string& path, std::string& err) {
  if (!f.close()) {
    err = f.error();
    std::remove(tmp.c_str());
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    err = "cannot rename " + tmp + " to " + path;
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

Suggested recorded_parents(const Population& p) {
  Suggested s;
  s.parent[0] = p.recnum[0];
  s.parent[1] = p.recnum[1];
  return s;
}

void apply_decisions(const std::vector<Decision>& ds, Suggested& s) {
  // d.row indexes parent[role] directly, so it must lie within 1..nfile. When several decisions
  // name the same row and role, the last one applied wins.
  for (const Decision& d : ds) s.parent[d.role][static_cast<size_t>(d.row)] = d.suggested;
}

std::string pedigree_line(const Population& p, int32_t row, int32_t sire, int32_t dam) {
  const tav::Store& st = p.st;
  // Trailing blanks of the stored identifier are stripped before quoting, so they never force
  // quotes.
  std::string id(st.animid(row));
  while (!id.empty() && id.back() == ' ') id.pop_back();
  // The sex character also goes through quoting, so a blank sex is written as " ".
  std::string line = quoted_if_needed(std::string(1, st.sex(row)));
  line += ' ' + std::to_string(p.num[static_cast<size_t>(row)]) + ' ' + std::to_string(sire) + ' ' +
          std::to_string(dam) + ' ' + std::string(st.birthdate(row)) + ' ' + quoted_if_needed(id) + '\n';
  return line;
}

bool write_pedigree(const std::string& path, const Population& p, const Suggested& s, std::string& err) {
  const std::string tmp = path + ".tmp";
  tools::OutBuf f;
  if (!f.open(tmp)) {
    err = f.error();
    return false;
  }
  // Only rows 1..nfile are written. The pedigree.priors rows, numbered after them when loaded, are
  // not part of pedigree.file.
  for (int32_t r = 1; r <= p.st.nfile; ++r) {
    f.text(pedigree_line(p, r, s.parent[0][static_cast<size_t>(r)], s.parent[1][static_cast<size_t>(r)]));
  }
  return finish(f, tmp, path, err);
}

bool write_changes(const std::string& path, const Population& p, const std::vector<Decision>& ds,
                   const std::unordered_map<int32_t, std::string>& ids, std::string& err) {
  const std::string tmp = path + ".tmp";
  tools::OutBuf f;
  if (!f.open(tmp)) {
    err = f.error();
    return false;
  }
  f.text(kChangesHeader).ch('\n');
  // Row 0 or below maps to number 0, which name_of prints as 0.
  auto num = [&](int32_t row) { return row > 0 ? p.num[static_cast<size_t>(row)] : 0; };
  for (const Decision& d : ds) {
    f.text(name_of(p, num(d.row), ids)).ch('\t').text(d.role == kSire ? "sire" : "dam");
    f.ch('\t').text(name_of(p, d.recorded, ids)).ch('\t').text(name_of(p, d.suggested, ids));
    f.ch('\t').text(action_name(d.action)).ch('\t').num(d.pass);
    // Grandsire-pass decisions (pass > 0) hold shares of the maternal haplotypes compared, so n =
    // 0 makes share divide by known. Pass-0 shares divide by the p.n autosomal segments; for
    // example, 540 shared of 600 gives 0.900.
    const int32_t n = d.pass > 0 ? 0 : p.n;
    share(f, d.rec, n);
    f.ch('\t').text(d.cand.row > 0 ? name_of(p, num(d.cand.row), ids) : "-");
    share(f, d.cand, n);
    f.ch('\t').text(d.runner.row > 0 ? name_of(p, num(d.runner.row), ids) : "-");
    share(f, d.runner, n);
    // An empty note or tavrel field prints as -, so no column is ever empty.
    f.ch('\t').text(d.note.empty() ? "-" : d.note).ch('\t').text(d.tavrel.empty() ? "-" : d.tavrel).ch('\n');
  }
  return finish(f, tmp, path, err);
}

}  // namespace trep
