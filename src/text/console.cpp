/*
 * Joins the line and its newline in one buffer so that a single fwrite sends both.
 */
#include "text/console.h"

#include <cstdio>

namespace tav {

void say(std::string_view line) {
  std::string s;
  s.reserve(line.size() + 1);
  s.append(line);
  s.push_back('\n');
  std::fwrite(s.data(), 1, s.size(), stdout);
}

}  // namespace tav
