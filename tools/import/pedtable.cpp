/*
 * Reads a pedigree file into PedTable records. read_lines splits the file into lines.
 * read_pedigree_table then takes the column positions from a header (read_header matches its words
 * against kNames) or from the fixed .fam layout. Each later line is split with split_fields and
 * turned into a record by take_fields, which applies parse_sex, parse_date, unknown_parent and
 * parse_flag. Changes made while reading are logged, and a table that cannot be read throws
 * InputError.
 */
#include "import/pedtable.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "import/errors.h"

namespace timp {

namespace {

// Keeps only letters and digits, lowered, so "Birth_Date" becomes "birthdate".
std::string lower_alnum(const std::string& s) {
  std::string t;
  for (unsigned char c : s) {
    if (std::isalnum(c)) t.push_back(static_cast<char>(std::tolower(c)));
  }
  return t;
}

// Only spaces and tabs are trimmed.
std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

bool is_blank(const std::string& s) {
  // True for an empty string as well.
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// Column roles, and the header words that name them (compared in lower case without
// punctuation, so "Birth_Date" and "birth date" both name the birth date).
enum Col { kAnimal, kSire, kDam, kSex, kBirth, kGenotyped, kCols };
// Indexed by Col, so the order of these lists must match the enum.
const std::vector<std::vector<std::string>> kNames = {
    {"animal", "id", "animalid", "iid", "identifier", "ident"},
    {"sire", "father", "sireid", "pat", "paternal"},
    {"dam", "mother", "damid", "mat", "maternal"},
    {"sex", "gender"},
    {"birth", "birthdate", "born", "dob", "dateofbirth", "birthday", "bdate", "date"},
    {"genotyped", "typed"}};
// Also indexed by Col; used for the error that names missing columns.
const char* const kColWords[] = {"animal", "sire", "dam", "sex", "birth date", "genotyped"};

char detect_delim(const std::string& header) {
  // A tab wins over a comma, and a comma over a semicolon; a header with none of them is split on
  // runs of blanks.
  for (char d : {'\t', ',', ';'}) {
    if (header.find(d) != std::string::npos) return d;
  }
  return ' ';
}

int8_t parse_flag(const std::string& v) {
  const std::string s = lower_alnum(v);
  // Anything else, empty included, gives -1, the same as having no column.
  if (s == "1" || s == "y" || s == "yes" || s == "true") return 1;
  if (s == "0" || s == "n" || s == "no" || s == "false") return 0;
  return -1;
}

struct Layout {
  // Field index of each role, -1 when the header has no such column.
  int col[kCols];
  char delim = ' ';
};

Layout read_header(const std::string& path, const std::string& header) {
  Layout l;
  std::fill(std::begin(l.col), std::end(l.col), -1);
  l.delim = detect_delim(header);
  const auto f = split_fields(header, l.delim);
  for (size_t i = 0; i < f.size(); ++i) {
    const std::string w = lower_alnum(f[i]);
    for (int c = 0; c < kCols; ++c) {
      // The l.col[c] < 0 test keeps the first header field that names a role; a later synonym is
      // ignored.
      if (l.col[c] < 0 && std::find(kNames[c].begin(), kNames[c].end(), w) != kNames[c].end()) {
        l.col[c] = static_cast<int>(i);
      }
    }
  }
  std::string missing;
  // Birth date and genotyped are optional; only these four must be named.
  for (int c : {kAnimal, kSire, kDam, kSex}) {
    if (l.col[c] < 0) missing += std::string(missing.empty() ? "" : ", ") + kColWords[c];
  }
  if (!missing.empty()) {
    throw InputError(at_line(path, 1) + "the header names no column for: " + missing +
                     " (expected a header such as animal,sire,dam,sex,birth_date)");
  }
  return l;
}

void take_fields(const std::string& path, const std::vector<std::string>& f, const int* col, int32_t line,
                 PedRecord& r, ImportLog& log) {
  // A line shorter than the header gives empty strings for the fields it lacks, which then read as
  // unknown parents, sex U or a missing date.
  auto at = [&](int c) { return col[c] >= 0 && static_cast<size_t>(col[c]) < f.size() ? f[static_cast<size_t>(col[c])] : std::string(); };
  const std::string where = at_line(path, line);
  r.line = line;
  r.id = at(kAnimal);
  r.sire = unknown_parent(at(kSire)) ? "" : at(kSire);
  r.dam = unknown_parent(at(kDam)) ? "" : at(kDam);
  const std::string sex = at(kSex);
  r.sex = parse_sex(sex);
  if (r.sex == 'U') log.add("sex not given or not read (written as U, which tavrel takes as male)", where + "animal " + r.id + ", sex '" + sex + "'");
  // Without a birth column, r.date stays all zeros and nothing is logged.
  if (col[kBirth] >= 0) {
    const std::string d = parse_date(at(kBirth));
    if (d == "?") {
      log.add("birth date not read (written as 00000000)", where + "animal " + r.id + ", birth date '" + at(kBirth) + "'");
    } else if (d.empty()) {
      log.add("birth date missing (written as 00000000)", where + "animal " + r.id);
    } else {
      r.date = d;
    }
  }
  if (col[kGenotyped] >= 0) r.genotyped = parse_flag(at(kGenotyped));
}

}  // namespace

std::vector<std::string> split_fields(const std::string& line, char delim) {
  std::vector<std::string> out;
  if (delim == ' ') {
    std::istringstream in(line);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
  }
  std::string cur;
  // was_quoted stays set until the next delimiter, so blanks after a closing quote are dropped and
  // the quoted text is not trimmed.
  bool quoted = false, was_quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Inside quotes, a doubled quote gives one quote and the delimiter is plain text: "a""b",c
      // gives a"b and c.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cur.push_back('"');
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cur.push_back(c);
      }
    } else if (c == '"' && is_blank(cur)) {
      quoted = was_quoted = true;
      cur.clear();
    } else if (c == delim) {
      out.push_back(was_quoted ? cur : trim(cur));
      cur.clear();
      was_quoted = false;
    } else if (!(was_quoted && (c == ' ' || c == '\t'))) {
      cur.push_back(c);
    }
  }
  // The last field is pushed after the loop, so a line ending in the delimiter gives an empty last
  // field.
  out.push_back(was_quoted ? cur : trim(cur));
  return out;
}

std::vector<std::string> read_lines(const std::string& path, ImportLog& log) {
  // Binary mode keeps the \r bytes, so CRLF ends can be counted below.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InputError("cannot open " + path);
  std::stringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw InputError("cannot read " + path);
  std::string text = ss.str();
  size_t at = 0;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    at = 3;
    log.add("byte-order mark removed", path);
  }
  std::vector<std::string> lines;
  int64_t crlf = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // A last line without a newline is still taken, and a final newline adds no empty line, since
    // the loop stops at text.size().
    if (end == std::string::npos) end = text.size();
    size_t len = end - at;
    if (len > 0 && text[at + len - 1] == '\r') {
      --len;
      ++crlf;
    }
    lines.emplace_back(text, at, len);
    at = end + 1;
  }
  log.add_count("CRLF line ends read as plain line ends", crlf, crlf > 0 ? path + ": " + std::to_string(crlf) + " lines" : "");
  return lines;
}

char parse_sex(const std::string& v) {
  const std::string s = lower_alnum(v);
  if (s == "m" || s == "1" || s == "male") return 'M';
  if (s == "f" || s == "2" || s == "female") return 'F';
  return 'U';
}

std::string parse_date(const std::string& v) {
  const std::string s = trim(v);
  // These values mean unknown; returning "" lets the caller tell a missing date from an unreadable
  // "?".
  if (s.empty() || s == "0" || s == "." || lower_alnum(s) == "na" || s == "00000000") return "";
  std::string d;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      d.push_back(c);
    } else if (!((c == '-' || c == '/') && (i == 4 || i == 7))) {
      return "?";
    }
  }
  // Needs eight digits, with either no separators (size 8) or two (size 10).
  if (d.size() != 8 || (s.size() != 8 && s.size() != 10)) return "?";
  const int month = std::stoi(d.substr(4, 2)), day = std::stoi(d.substr(6, 2));
  if (month < 1 || month > 12 || day < 1 || day > 31) return "?";
  return d;
}

bool unknown_parent(const std::string& v) {
  return v.empty() || v == "0" || v == "." || v == "NA" || v == "na" || v == "Na";
}

PedTable read_pedigree_table(const std::string& path, bool fam, ImportLog& log) {
  PedTable t;
  t.path = path;
  const std::vector<std::string> lines = read_lines(path, log);
  // Leading blank lines are skipped, so the header is the first non-blank line.
  size_t first = 0;
  while (first < lines.size() && is_blank(lines[first])) ++first;
  if (first == lines.size()) throw InputError(path + ": the pedigree table is empty");
  Layout l;
  if (fam) {
    // FID IID father mother sex phenotype
    const int famcol[kCols] = {1, 2, 3, 4, -1, -1};
    std::copy(std::begin(famcol), std::end(famcol), l.col);
    l.delim = ' ';
  } else {
    l = read_header(path, lines[first]);
    t.has_dates = l.col[kBirth] >= 0;
    ++first;
  }
  for (size_t i = first; i < lines.size(); ++i) {
    if (is_blank(lines[i])) continue;
    // Lines count from 1 across the whole file, header and blank lines included, so messages point
    // at the file's own lines.
    const int32_t line = static_cast<int32_t>(i + 1);
    const auto f = split_fields(lines[i], l.delim);
    if (fam && f.size() < 5) {
      throw InputError(at_line(path, line) + "a .fam line has six fields (family, animal, sire, dam, sex, phenotype); this one has " + std::to_string(f.size()));
    }
    PedRecord r;
    take_fields(path, f, l.col, line, r, log);
    // IDs such as 0 or NA are dropped here, so no such record reaches order_pedigree.
    if (unknown_parent(r.id)) {
      log.add("record without an animal ID passed over", at_line(path, line) + lines[i]);
      continue;
    }
    t.recs.push_back(std::move(r));
  }
  return t;
}

}  // namespace timp
