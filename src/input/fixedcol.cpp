/*
 * Reads numbers from fixed columns of a line: columns() cuts the 1-based inclusive range,
 * compact() copies its non-blank characters into a local buffer, and fixed_int or fixed_real parse
 * what is left. A field with no non-blank characters reads 0, and one with more of them than the
 * buffer holds fails. fixed_real checks the characters itself, places the implied decimal point
 * and hands the rebuilt text to std::from_chars.
 */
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
  // An impossible range, or one starting past the line's end, gives an empty view, which the
  // readers turn into 0.
  if (c1 < 1 || c2 < c1) return {};
  const size_t a = static_cast<size_t>(c1 - 1);
  if (a >= line.size()) return {};
  // substr takes no more than the line holds, so a short line gives the shorter tail.
  return line.substr(a, static_cast<size_t>(c2 - c1 + 1));
}

bool fixed_int(std::string_view line, int c1, int c2, int32_t& out) {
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
  // A sign or a point with no digit is no number.
  if (digits == 0) return false;
  int exp_begin = k;
  if (i < k) {
    char e = raw[i];
    // 'd' and 'D' count as exponent markers like 'e'; at least one digit must follow the optional
    // sign.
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
    // With implied 3, "45" becomes "0.045" here, while "12345" takes the branch below and becomes
    // "12.345".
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
    // Written as 'e', so that a 'd' exponent is also read by from_chars.
    txt[t++] = 'e';
    for (int j = exp_begin; j < k; ++j) txt[t++] = raw[j];
  }
  auto res = std::from_chars(txt, txt + t, out);
  return res.ec == std::errc() && res.ptr == txt + t;
}

}  // namespace tav
