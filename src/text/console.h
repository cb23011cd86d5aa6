// Standard output of the serial phases: whole lines, each written with one call.
#pragma once

#include <string>
#include <string_view>

#include "text/format.h"

namespace tav {

// Writes `line` and a newline to standard output.
void say(std::string_view line);
// Writes a free-form line.
inline void say(FreeLine& l) { say(std::string_view(l.s)); }
inline void say(FreeLine&& l) { say(std::string_view(l.s)); }
// Writes an empty line (no characters).
inline void say_empty() { say(std::string_view()); }
// Writes one free-form line holding a single text.
inline void say_text(std::string_view t) { say(FreeLine().text(t)); }

}  // namespace tav
