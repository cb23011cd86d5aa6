#include "text/statusline.h"

#include <unistd.h>

#include <cstdio>

#include "base/fail.h"

namespace tav {

StatusLine::StatusLine() : on_(::isatty(2) == 1 && !same_output()) {}

void StatusLine::show(std::string_view text) {
  if (!on_) return;
  std::fprintf(stderr, "\r\033[K tavrel: %.*s", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
  mark_status_line();
}

void StatusLine::clear() {
  if (on_) clear_status_line();
}

}  // namespace tav
