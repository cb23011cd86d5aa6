// The status line on a terminal: a large run names its input steps and counts the
// search on standard error when that is a terminal of its own, erases the line at
// the end, and a message written meanwhile starts on a line of its own. Standard
// output is the same as without a terminal.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "e2e.h"

using namespace tavtest;

#ifdef TAVREL_SIM
namespace {

struct TtyRun {
  int status = -1;
  std::string tty;  // what standard error wrote on the terminal
};

// Runs tavrel with standard error on a new pseudo-terminal and standard output
// into `out`; with `interrupt`, sends SIGINT as soon as the status line shows.
TtyRun run_on_tty(const WorkDir& d, const std::string& out, bool interrupt = false) {
  TtyRun r;
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    if (::chdir(d.path().c_str()) != 0) ::_exit(99);
    ::execl(TAVREL_BIN, TAVREL_BIN, "1", static_cast<char*>(nullptr));
    ::_exit(98);
  }
  if (pid < 0) return r;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;  // EIO once the child has closed the terminal
    r.tty.append(buf, static_cast<size_t>(n));
    if (interrupt && r.tty.find("tavrel: ") != std::string::npos) {
      ::kill(pid, SIGINT);
      interrupt = false;
    }
  }
  ::waitpid(pid, &r.status, 0);
  ::close(master);
  return r;
}

}  // namespace

TEST(StatusLine, LargeRunNamesItsStepsOnlyOnATerminalOfItsOwn) {
  WorkDir d("statusline");
  const std::string cmd = std::string("'") + TAVREL_SIM + "' --quiet --seed 5 --animals 100000 --genotyped 0.01" +
                          " --autosomal 20 --xsegments 2 --out '" + d.path().string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const RunResult plain = d.run("1");
  ASSERT_EQ(plain.status, 0) << plain.out;
  EXPECT_EQ(plain.err, "");  // not a terminal: nothing

  const std::string out = (d.path() / "../out.txt").string();
  const TtyRun t = run_on_tty(d, out);
  ASSERT_TRUE(WIFEXITED(t.status) && WEXITSTATUS(t.status) == 0) << t.tty;
  EXPECT_EQ(steady_lines(WorkDir::slurp(out)), steady_lines(plain.out));
  for (const char* step : {"reading pedigree.file", "linking parents and progeny", "reading hap.list",
                           "reading hap.found", "reading hap.filled", "reading clone.keys"}) {
    EXPECT_NE(t.tty.find(std::string("\r\033[K tavrel: ") + step), std::string::npos) << step;
  }
  ASSERT_GE(t.tty.size(), 4u);
  EXPECT_EQ(t.tty.substr(t.tty.size() - 4), "\r\033[K");  // erased at the end

  // Ended by Ctrl-C: the line is erased, so the shell's prompt does not follow it.
  const TtyRun stopped = run_on_tty(d, out, true);
  ASSERT_TRUE(WIFSIGNALED(stopped.status) && WTERMSIG(stopped.status) == SIGINT) << stopped.status;
  ASSERT_GE(stopped.tty.size(), 4u);
  EXPECT_EQ(stopped.tty.substr(stopped.tty.size() - 4), "\r\033[K");

  // A damaged hap.found: the message replaces the status line instead of joining it.
  std::string found = d.read("hap.found");
  found.insert(found.find('\n', found.find('\n', found.find('\n') + 1) + 1) + 1, "x\n");
  d.write("hap.found", found);
  const TtyRun bad = run_on_tty(d, out);
  ASSERT_TRUE(WIFEXITED(bad.status) && WEXITSTATUS(bad.status) == 3) << bad.tty;
  EXPECT_NE(bad.tty.find("reading hap.found\r\033[Ktavrel: input error in hap.found line 4: 'x'"), std::string::npos)
      << bad.tty;
}
#endif
