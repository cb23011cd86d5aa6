#include "text/console.h"

#include <cstdio>

#include "base/held.h"

namespace tav {

void say(std::string_view line) {
  if (Held* h = holding()) {
    hold_text(*h, line);
    hold_text(*h, "\n");
    return;
  }
  std::string s;
  s.reserve(line.size() + 1);
  s.append(line);
  s.push_back('\n');
  std::fwrite(s.data(), 1, s.size(), stdout);
}

}  // namespace tav
