#include "input/fixedcol.h"

#include <charconv>

#include "input/freeform.h"

namespace tav {

namespace {

// Copies the non-blank characters of a field into `buf`; returns their count, or -1
// when the field is longer than the buffer.
int compact(std::string_view field, char* buf, int cap) {
  int k = 0;
  for (char c : field) {
    if (c == ' ' || c == '\t') continue;
    if (k == cap) return -1;
    buf[k++] = c;
  }
  return k;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view columns(std::string_view line, int c1, int c2) {
  if (c1 < 1 || c2 < c1) return {};
  const size_t a = static_cast<size_t>(c1 - 1);
  if (a >= line.size()) return {};
  return line.substr(a, static_cast<size_t>(c2 - c1 + 1));
}

namespace {

// A field in the plainest form: blanks, then 1 to `most` digits (at most one point
// among them when `point` is given, which then receives the digits after it), then
// blanks. Its digits as one integer; false for a field of any other form.
bool plain_digits(std::string_view field, int most, uint32_t& value, int* point) {
  size_t i = 0;
  const size_t n = field.size();
  while (i < n && field[i] == ' ') ++i;
  uint32_t x = 0;
  int digits = 0, after = -1;
  for (; i < n && field[i] != ' '; ++i) {
    const char c = field[i];
    if (is_digit(c)) {
      if (++digits > most) return false;
      x = x * 10 + static_cast<uint32_t>(c - '0');
      if (after >= 0) ++after;
    } else if (c == '.' && point != nullptr && after < 0) {
      after = 0;
    } else {
      return false;
    }
  }
  while (i < n && field[i] == ' ') ++i;
  if (i != n || digits == 0) return false;
  value = x;
  if (point != nullptr) *point = after;
  return true;
}

}  // namespace

bool fixed_int(std::string_view line, int c1, int c2, int32_t& out) {
  uint32_t v = 0;
  if (plain_digits(columns(line, c1, c2), 9, v, nullptr)) {
    out = static_cast<int32_t>(v);
    return true;
  }
  char buf[64];
  int k = compact(columns(line, c1, c2), buf, sizeof buf);
  if (k < 0) return false;
  if (k == 0) {
    out = 0;
    return true;
  }
  return parse_int32(std::string_view(buf, static_cast<size_t>(k)), out);
}

bool fixed_real(std::string_view line, int c1, int c2, int implied, float& out) {
  // Up to 7 digits (below 2^24) over a power of ten up to 10^10, both exact in single
  // precision: one division gives the correctly rounded value, as the conversion of
  // the text below does.
  static constexpr float kTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  uint32_t v = 0;
  int after = -1;
  if (implied >= 0 && implied <= 10 && plain_digits(columns(line, c1, c2), 7, v, &after)) {
    const int decimals = after >= 0 ? after : implied;
    out = static_cast<float>(v) / kTen[decimals];
    return true;
  }
  char raw[64];
  int k = compact(columns(line, c1, c2), raw, sizeof raw);
  if (k < 0) return false;
  if (k == 0) {
    out = 0.0f;
    return true;
  }
  // Split into sign, mantissa and exponent; check the characters.
  int i = 0;
  bool neg = false;
  if (raw[0] == '+' || raw[0] == '-') {
    neg = raw[0] == '-';
    i = 1;
  }
  int mant_begin = i;
  bool point = false;
  int digits = 0;
  while (i < k && (is_digit(raw[i]) || raw[i] == '.')) {
    if (raw[i] == '.') {
      if (point) return false;
      point = true;
    } else {
      ++digits;
    }
    ++i;
  }
  int mant_end = i;
  if (digits == 0) return false;
  int exp_begin = k;
  if (i < k) {
    char e = raw[i];
    if (e != 'e' && e != 'E' && e != 'd' && e != 'D') return false;
    exp_begin = i + 1;
    int j = exp_begin;
    if (j < k && (raw[j] == '+' || raw[j] == '-')) ++j;
    if (j == k) return false;
    for (; j < k; ++j)
      if (!is_digit(raw[j])) return false;
  }
  // Rebuild as plain text for a correctly rounded conversion.
  char txt[160];
  int t = 0;
  if (neg) txt[t++] = '-';
  if (point) {
    for (int j = mant_begin; j < mant_end; ++j) txt[t++] = raw[j];
  } else {
    int nd = mant_end - mant_begin;
    if (nd <= implied) {
      txt[t++] = '0';
      txt[t++] = '.';
      for (int j = nd; j < implied; ++j) txt[t++] = '0';
      for (int j = mant_begin; j < mant_end; ++j) txt[t++] = raw[j];
    } else {
      for (int j = mant_begin; j < mant_end - implied; ++j) txt[t++] = raw[j];
      txt[t++] = '.';
      for (int j = mant_end - implied; j < mant_end; ++j) txt[t++] = raw[j];
    }
  }
  if (exp_begin < k) {
    txt[t++] = 'e';
    for (int j = exp_begin; j < k; ++j) txt[t++] = raw[j];
  }
  auto res = std::from_chars(txt, txt + t, out);
  return res.ec == std::errc() && res.ptr == txt + t;
}

}  // namespace tav
