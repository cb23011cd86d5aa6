#include "text/statusline.h"

#include <unistd.h>

#include <cstdio>

#include "base/fail.h"
#include "base/outputs.h"

namespace tav {

StatusLine::StatusLine() : on_(::isatty(2) == 1 && !same_output()) {}

void StatusLine::show(std::string_view text) {
  if (!on_) return;
  mark_status_line();  // first: a signal from here on erases the line
  std::fprintf(stderr, "\r\033[K tavrel: %.*s", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
}

void StatusLine::clear() {
  if (on_) clear_status_line();
}

}  // namespace tav
