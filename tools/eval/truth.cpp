/*
 * Parses the simulator's truth file into a Truth, one animal per non-blank line that does not
 * start with '#'. Parent and clone numbers are kept raw until every line is read and only then
 * turned into indexes, because a parent may be listed after its offspring. A repeated animal
 * number stops the read with a message naming the file and line.
 */
#include "eval/truth.h"

#include <charconv>
#include <fstream>

namespace teval {

namespace {

// Fields are runs of characters between spaces or tabs, so repeated or leading blanks never yield
// an empty field: "  a \t b" gives "a" and "b".
std::vector<std::string_view> split(std::string_view line) {
  std::vector<std::string_view> f;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) f.push_back(line.substr(i, j - i));
    i = j;
  }
  return f;
}

// The whole field must be the number: "12x" and "" both fail, so a stray character rejects the
// line.
bool to_i32(std::string_view s, int32_t& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

bool read_truth(const std::string& path, Truth& t, std::string& err) {
  std::ifstream in(path);
  if (!in) {
    err = "cannot read " + path;
    return false;
  }
  // Raw parent numbers from each line, kept in the same order as t.a until every number has an
  // index.
  struct Parents {
    int32_t ts, td, rs, rd, clone;
  };
  std::vector<Parents> nums;
  std::string line;
  long lineno = 0;
  while (std::getline(in, line)) {
    ++lineno;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const auto f = split(line);
    TruthAnimal x;
    Parents p{};
    int32_t code = -1;
    // The line needs at least 11 fields and a one-character sex. Field 8 is either "-", which
    // leaves code at -1, or a number from 0 to 127, so that it fits the int8_t.
    const bool ok = f.size() >= 11 && to_i32(f[0], x.num) && f[1].size() == 1 && to_i32(f[4], p.ts) &&
                    to_i32(f[5], p.td) && to_i32(f[6], p.rs) && to_i32(f[7], p.rd) &&
                    (f[8] == "-" || (to_i32(f[8], code) && code >= 0 && code <= 127)) && to_i32(f[9], p.clone);
    if (!ok) {
      err = path + " line " + std::to_string(lineno) + ": not a truth record";
      return false;
    }
    x.sex = f[1][0];
    x.id = std::string(f[3]);
    // Pads a shorter identifier with blanks, or cuts a longer one, to the 17 characters that
    // find_id is given.
    x.id.resize(17, ' ');
    x.code = static_cast<int8_t>(code);
    x.errors = std::string(f[10]);
    const int32_t idx = static_cast<int32_t>(t.a.size());
    // Only a repeated number is rejected; for a repeated identifier, by_id keeps the index of the
    // first animal.
    if (!t.by_num.emplace(x.num, idx).second) {
      err = path + " line " + std::to_string(lineno) + ": animal " + std::to_string(x.num) + " listed twice";
      return false;
    }
    t.by_id.emplace(x.id, idx);
    t.a.push_back(std::move(x));
    nums.push_back(p);
  }
  for (size_t i = 0; i < t.a.size(); ++i) {
    const Parents& p = nums[i];
    TruthAnimal& x = t.a[i];
    // A number of 0 or less means none, and a number that is not in the file also becomes -1
    // through find.
    x.ts = p.ts > 0 ? t.find(p.ts) : -1;
    x.td = p.td > 0 ? t.find(p.td) : -1;
    x.rs = p.rs > 0 ? t.find(p.rs) : -1;
    x.rd = p.rd > 0 ? t.find(p.rd) : -1;
    x.clone = p.clone > 0 ? t.find(p.clone) : -1;
  }
  return true;
}

}  // namespace teval
