// One line of progress on standard error, rewritten in place. It is shown only when
// standard error is a terminal of its own: not redirected (a log would fill with
// carriage returns) and not the terminal that shows the console lines of standard
// output (the line would land among them). Erased when it is done.
#pragma once

#include <string_view>

namespace tav {

class StatusLine {
 public:
  StatusLine();
  ~StatusLine() { clear(); }
  StatusLine(const StatusLine&) = delete;
  StatusLine& operator=(const StatusLine&) = delete;

  bool on() const { return on_; }
  // Replaces the line with "tavrel: " and `text`.
  void show(std::string_view text);
  void clear();

 private:
  bool on_;
};

}  // namespace tav
