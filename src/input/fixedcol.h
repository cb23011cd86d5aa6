// Fixed-column fields: each field is read from exactly its columns (1-based,
// inclusive); blanks inside a field count as nothing, an all-blank field reads 0,
// and a line shorter than the layout counts as padded with blanks.
#pragma once

#include <cstdint>
#include <string_view>

namespace tav {

// Integer field in columns c1..c2; false when it is not a 32-bit integer.
bool fixed_int(std::string_view line, int c1, int c2, int32_t& out);
// Real field in columns c1..c2; without a decimal point its last `implied` digits
// are decimals. False when it is not a number.
bool fixed_real(std::string_view line, int c1, int c2, int implied, float& out);
// The characters of columns c1..c2 that the line holds (may be shorter).
std::string_view columns(std::string_view line, int c1, int c2);

}  // namespace tav
