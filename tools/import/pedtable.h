// Reading a herd-book pedigree table: a CSV or TSV file whose header names its columns
// (animal, sire, dam, sex, birth date; the delimiter is detected, extra columns are
// ignored), or a PLINK .fam file (no header, no birth dates).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/log.h"

namespace timp {

struct PedRecord {
  std::string id, sire, dam;      // original IDs; an empty parent is unknown
  char sex = 'U';                 // 'M', 'F', or 'U' when the table does not say
  std::string date = "00000000";  // YYYYMMDD; all zeros when unknown
  int32_t line = 0;               // line of the record in its file
  int8_t genotyped = -1;          // optional column: 1 yes, 0 no, -1 not given
};

struct PedTable {
  std::string path;
  std::vector<PedRecord> recs;  // in file order
  bool has_dates = false;       // the table has a birth-date column
};

// Reads `path`; a .fam file when `fam` is set. Throws InputError for a table that
// cannot be read (no header naming the animal, sire and dam columns, an unreadable
// file); records it can read with changes are logged.
PedTable read_pedigree_table(const std::string& path, bool fam, ImportLog& log);

// One field of a table line: blanks around it removed; a value in double quotes has
// its quotes removed and "" read as one quote.
std::vector<std::string> split_fields(const std::string& line, char delim);

// Whole file as lines: a UTF-8 byte-order mark at the start and the carriage return
// of CRLF line ends removed (each counted in `log` under the file's name).
std::vector<std::string> read_lines(const std::string& path, ImportLog& log);

// Sex code: M, m, 1, male -> 'M'; F, f, 2, female -> 'F'; anything else 'U'.
char parse_sex(const std::string& v);
// Birth date YYYYMMDD, YYYY-MM-DD or YYYY/MM/DD -> YYYYMMDD; "" for an unknown date
// (empty, 0, NA, .), "?" for a value that is not a date.
std::string parse_date(const std::string& v);
// Whether a parent field means "unknown": 0, empty, NA or .
bool unknown_parent(const std::string& v);

}  // namespace timp
