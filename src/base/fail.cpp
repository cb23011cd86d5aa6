#include "base/fail.h"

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

void write_stdout_line(std::string_view line) {
  std::string s(line);
  s.push_back('\n');
  std::fwrite(s.data(), 1, s.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

void set_fail_hook(FailHook hook) { g_hook = hook; }

void fail(int status, std::string_view line) {
  write_stdout_line(line);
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
  write_stdout_line(line);
  std::fprintf(stderr, "%d\n", code);
  std::fflush(stderr);
  end_run(code);
}

void check_stdout() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "tavrel: write error on standard output\n");
    std::exit(kExitWrite);
  }
}

}  // namespace tav
