// Output formatting shared by the console, the report files and the new-animal files.
//
// Fixed-column fields: a text at its full length; an integer right-aligned in w
// columns; a real right-aligned in w columns rounded to d decimals (the correctly
// rounded decimal of the exact binary value, ties to even); w asterisks when a value
// does not fit. Free-form console lines begin with one blank, put texts back to back
// and numbers right-aligned in fixed widths (integers 10, reals 14 with 4 decimals).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tav {

// Width of a free-form integer and of a free-form real.
inline constexpr int kFreeIntWidth = 10;
inline constexpr int kFreeRealWidth = 14;
inline constexpr int kFreeRealDecimals = 4;

// Appends a text at its full length.
void put_text(std::string& out, std::string_view text);
// Appends an integer right-aligned in w columns, or w asterisks when it does not fit.
void put_int(std::string& out, int64_t value, int w);
// Appends a real right-aligned in w columns with d decimals, or w asterisks.
// NaN is written "NaN", infinities "Inf" and "-Inf", right-aligned.
void put_real(std::string& out, double value, int w, int d);
// Appends a single-precision real (rounded from its own exact value).
void put_realf(std::string& out, float value, int w, int d);

// A free-form console line under construction: one leading blank, then pieces.
struct FreeLine {
  std::string s{" "};
  FreeLine& text(std::string_view t) { s.append(t); return *this; }
  FreeLine& num(int64_t v) { put_int(s, v, kFreeIntWidth); return *this; }
  FreeLine& real(double v) { put_real(s, v, kFreeRealWidth, kFreeRealDecimals); return *this; }
  // The finished line with its newline.
  std::string& line() { s.push_back('\n'); return s; }
};

}  // namespace tav
