#include "input/freeform.h"

#include <charconv>
#include <cstring>

namespace tav {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool parse_int32(std::string_view tok, int32_t& out) {
  if (!tok.empty() && tok.front() == '+') tok.remove_prefix(1);
  if (tok.empty()) return false;
  if (tok.front() == '+') return false;
  auto res = std::from_chars(tok.data(), tok.data() + tok.size(), out);
  return res.ec == std::errc() && res.ptr == tok.data() + tok.size();
}

bool FreeTokens::next(std::string_view& value, bool& quoted, bool& null) {
  quoted = false;
  null = false;
  const size_t n = line_.size();
  while (pos_ < n && is_blank(line_[pos_])) ++pos_;
  if (pos_ >= n) return false;
  if (line_[pos_] == ',') {
    // A comma where a value should start: an empty (null) value.
    ++pos_;
    null = true;
    value = {};
    return true;
  }
  const char c = line_[pos_];
  if (c == '\'' || c == '"') {
    quoted = true;
    unq_.clear();
    size_t i = pos_ + 1;
    bool closed = false;
    while (i < n) {
      if (line_[i] == c) {
        if (i + 1 < n && line_[i + 1] == c) {
          unq_.push_back(c);
          i += 2;
          continue;
        }
        closed = true;
        ++i;
        break;
      }
      unq_.push_back(line_[i]);
      ++i;
    }
    if (!closed) open_quote_ = true;
    pos_ = i;
    value = unq_;
  } else {
    size_t i = pos_;
    while (i < n && !is_blank(line_[i]) && line_[i] != ',') ++i;
    value = line_.substr(pos_, i - pos_);
    pos_ = i;
  }
  // One separating comma (with blanks around it) belongs to this value.
  while (pos_ < n && is_blank(line_[pos_])) ++pos_;
  if (pos_ < n && line_[pos_] == ',') ++pos_;
  return true;
}

bool read_record(TextFile& f, const FreeField* fields, int n) {
  int got = 0;
  int lines = 0;  // lines that gave the record values
  std::string_view line;
  while (got < n) {
    // The end of the file inside a record counts as the end of the file.
    if (!f.next(line)) return false;
    FreeTokens toks(line);
    std::string_view v;
    bool quoted = false, null = false;
    const int before = got;
    while (got < n && toks.next(v, quoted, null)) {
      if (toks.open_quote()) f.error("quoted value left open");
      const FreeField& fd = fields[got];
      if (fd.kind == FreeField::kInt) {
        if (null) f.error("empty value where a number belongs");
        if (quoted) f.error("quoted value where a number belongs");
        if (!parse_int32(v, *fd.num)) {
          std::string msg(1, '\'');
          msg.append(v.substr(0, 40)).append("' is not a number (or does not fit 32 bits)");
          f.error(msg);
        }
      } else {
        const size_t w = static_cast<size_t>(fd.width);
        const size_t k = v.size() < w ? v.size() : w;
        if (k > 0) std::memcpy(fd.text, v.data(), k);
        std::memset(fd.text + k, ' ', w - k);
      }
      ++got;
    }
    if (got > before) ++lines;
    // Values after the last one wanted are ignored; an open quote there is harmless.
    // But a record that had to go on to another line ends where its line ends: values
    // left over there mean that a line before it was cut short, and the records
    // from here on would start at the wrong value.
    if (got == n && lines > 1 && toks.next(v, quoted, null)) {
      f.error("values left over after a record that runs over " + std::to_string(lines) +
              " lines (is a line before it cut short?)");
    }
  }
  return true;
}

}  // namespace tav
