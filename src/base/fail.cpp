#include "base/fail.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/outputs.h"

namespace tav {

namespace {

FailHook g_hook = nullptr;

[[noreturn]] void end_run(int status) {
  // A run that fails leaves the earlier outputs as they were. The one end with
  // status 0 (an animal number beyond the hash table's reach) is a normal end of
  // the run: its outputs, as far as they were written, replace the earlier ones.
  if (status == 0) {
    std::string failed;
    (void)commit_outputs(failed);
  } else {
    discard_outputs();
  }
  if (g_hook != nullptr) g_hook(status);
  std::exit(status);
}

}  // namespace

std::string escaped(std::string_view v, Escape which) {
  static const char kHex[] = "0123456789abcdef";
  const unsigned top = which == Escape::controls ? 0x100 : 0x7f;
  std::string s;
  s.reserve(v.size() + 1);
  for (const char ch : v) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f || c >= top) {
      s.append("\\x").push_back(kHex[c >> 4]);
      s.push_back(kHex[c & 15]);
    } else {
      s.push_back(ch);
    }
  }
  return s;
}

bool same_output() {
  struct stat a {}, b {};
  if (::fstat(1, &a) != 0 || ::fstat(2, &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_rdev == b.st_rdev;
}

namespace {

// The message on standard output, where the run writes its console, and on
// standard error, so that a run whose standard output goes to a file (or to a full
// disk) still says on the screen why it failed. There it names the program.
void write_message(std::string_view line) {
  const std::string s = escaped(line, Escape::controls) + '\n';
  std::fwrite(s.data(), 1, s.size(), stdout);
  std::fflush(stdout);
  if (same_output()) return;
  clear_status_line();
  std::string_view t(s);
  if (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  if (t.rfind("tavrel: ", 0) != 0) std::fputs("tavrel: ", stderr);
  std::fwrite(t.data(), 1, t.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

void set_fail_hook(FailHook hook) { g_hook = hook; }

void fail(int status, std::string_view line) {
  write_message(line);
  end_run(status);
}

void input_error(std::string_view file, long line, std::string_view what) {
  std::string msg = " tavrel: input error in ";
  msg.append(file);
  if (line > 0) msg.append(" line ").append(std::to_string(line));
  msg.append(": ").append(what);
  fail(kExitInput, msg);
}

void stop_code(int code, std::string_view line) {
  write_message(line);
  std::fprintf(stderr, "%d\n", code);
  std::fflush(stderr);
  end_run(code);
}

void check_stdout() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    clear_status_line();
    std::fprintf(stderr, "tavrel: write error on standard output\n");
    end_run(kExitWrite);
  }
}

}  // namespace tav
