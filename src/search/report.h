// Report and verdict lines. Every line is appended, with its newline, to a buffer
// of the animal's output (Out), which the search loop commits whole.
#pragma once

#include <cstdint>
#include <string>

#include "search/state.h"
#include "store/store.h"

namespace tav {

// Header line of bestmatches and bestmatchesEXTRA (with newline).
extern const char kReportHeader[];

// One 132-column report line: sex, animal, dam code (a.damcode unless `code2` is
// given), tag (6 characters), a.matchcode, ancestor and three related identifiers
// (rows; 0 shows the unknown identifier) and five reals in 6 columns, 1 decimal.
void writematch(std::string& dst, const Store& st, const Anim& a, const char* tag, int32_t anc,
                int32_t r1, int32_t r2, int32_t r3, float expected, float panc, float p1, float p2,
                float p3, const char* code2 = nullptr);
// The console copy of a found dam: the same columns up to column 114 (expected
// rate and the dam's percentage as the last two numbers).
void writematch114(std::string& dst, const Store& st, const Anim& a, const char* tag, int32_t anc,
                   int32_t r1, int32_t r2, int32_t r3, float expected, float pct);
// One console verdict line: sex, animal, relative, message (17 or 18 characters),
// percentage in 6 columns with 1 decimal, expected-rate text (16 characters).
void writeverdict(std::string& dst, const Store& st, int32_t row, int32_t rel, const char* msg,
                  float pct, const char* exptext);
// Appends an empty line.
inline void empty_line(std::string& dst) { dst.push_back('\n'); }

inline constexpr char kExp90[] = "%,  90% expected";
inline constexpr char kExp45[] = "%,  45% expected";
inline constexpr char kExp20[] = "%,  20% expected";

}  // namespace tav
