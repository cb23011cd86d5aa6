/*
 * Keeps a fixed table of output files written under temporary names. add_output notes each pair,
 * commit_outputs renames the noted files into place, and discard_outputs unlinks those not yet
 * renamed, also from the signal handler that install_output_guards sets. An entry's live flag
 * drops to 0 once its file is renamed or removed, so no later pass touches it again. A shown
 * status line is tracked too, so it can be erased before a message or a signal's end.
 */
#include "base/outputs.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace tav {

namespace {

// Fixed storage: the signal handler may read it at any moment and must not
// allocate.
constexpr int kMaxOutputs = 8;
constexpr size_t kMaxPath = 4096;

struct Output {
  char final_path[kMaxPath];
  char temp_path[kMaxPath];
  volatile std::sig_atomic_t live;  // 1 while the temporary file is to be removed
};

Output g_outputs[kMaxOutputs];
volatile std::sig_atomic_t g_count = 0;
volatile std::sig_atomic_t g_status_line = 0;  // 1 while a status line is shown

constexpr char kErase[] = "\r\033[K";

// After cleanup the default action is restored and the signal is raised again, so the process ends
// by that same signal as its parent sees it.
void on_signal(int sig) {
  discard_outputs();
  if (g_status_line) (void)!::write(2, kErase, sizeof kErase - 1);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

void mark_status_line() { g_status_line = 1; }

void clear_status_line() {
  if (!g_status_line) return;
  std::fputs(kErase, stderr);
  std::fflush(stderr);
  g_status_line = 0;
}

std::string temp_name(const std::string& final_path) {
  return final_path + ".tmp-" + std::to_string(::getpid());
}

bool add_output(const std::string& final_path, const std::string& temp_path) {
  if (g_count >= kMaxOutputs || final_path.size() >= kMaxPath || temp_path.size() >= kMaxPath) {
    return false;
  }
  Output& o = g_outputs[g_count];
  std::memcpy(o.final_path, final_path.c_str(), final_path.size() + 1);
  std::memcpy(o.temp_path, temp_path.c_str(), temp_path.size() + 1);
  o.live = 1;
  g_count = g_count + 1;
  return true;
}

bool commit_outputs(std::string& failed) {
  for (int i = 0; i < g_count; ++i) {
    Output& o = g_outputs[i];
    if (o.live == 0) continue;
    if (std::rename(o.temp_path, o.final_path) != 0) {
      failed = o.final_path;
      return false;
    }
    o.live = 0;
  }
  return true;
}

void discard_outputs() {
  for (int i = 0; i < g_count; ++i) {
    Output& o = g_outputs[i];
    if (o.live != 0) {
      ::unlink(o.temp_path);
      o.live = 0;
    }
  }
}

void install_output_guards() {
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaction(sig, &sa, nullptr);
  // Ignoring it makes a write past the file size limit fail with an error instead of killing the
  // process.
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace tav
