// A run that fails or is interrupted leaves the reports of the earlier run as they
// were, and no temporary file behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "e2e.h"

using namespace tavtest;

namespace {

// Files left in the working directory under a temporary name.
int temp_files(const WorkDir& d) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(d.path())) {
    if (e.path().filename().string().find(".tmp-") != std::string::npos) ++n;
  }
  return n;
}

// The earlier run's reports, made recognisable.
void mark_reports(const WorkDir& d) {
  for (const char* f : {"bestmatches", "bestmatchesEXTRA"}) d.write(f, d.read(f) + "earlier run\n");
}

#ifdef TAVREL_SIM
// Starts tavrel (one thread) with standard output into a pipe nobody reads, waits
// until the pipe is full (the run is then deep in the search, blocked on a write),
// and ends it: by `sig`, or by closing the pipe (SIGPIPE at the next write). Returns
// the wait status.
int run_and_interrupt(const WorkDir& d, int sig) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = launch(d.path(), {.out = fds[1], .drop = fds[0]});
  ::close(fds[1]);
  int pending = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // A full pipe holds 64 KB; the run writes standard output in blocks of 64 KB.
  while (std::chrono::steady_clock::now() < until) {
    if (::ioctl(fds[0], FIONREAD, &pending) == 0 && pending >= 65536) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (pending >= 65536) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (sig == SIGPIPE) {
      ::close(fds[0]);
      fds[0] = -1;
    } else {
      ::kill(pid, sig);
    }
  } else {
    ::kill(pid, SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (fds[0] >= 0) ::close(fds[0]);
  return status;
}
#endif

}  // namespace

#ifdef TAVREL_SIM
TEST(Interrupted, EarlierReportsSurviveASignal) {
  WorkDir d("interrupted");
  const std::string cmd = std::string("'") + TAVREL_SIM + "' --quiet --seed 3 --animals 20000" +
                          " --genotyped 0.4 --autosomal 100 --xsegments 6 --out '" + d.path().string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  ASSERT_EQ(d.run("1").status, 0);
  // The run must write more than the two 64 KB blocks a full pipe and the output
  // buffer hold, or it would never block.
  ASSERT_GT(d.run("1").out.size(), 3u * 65536);
  mark_reports(d);
  const std::string best2 = d.read("bestmatches"), extra2 = d.read("bestmatchesEXTRA");
  for (int sig : {SIGTERM, SIGINT, SIGPIPE}) {
    const int status = run_and_interrupt(d, sig);
    ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << sig << ": status " << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(d.read("bestmatches"), best2) << "signal " << sig;
    EXPECT_EQ(d.read("bestmatchesEXTRA"), extra2) << "signal " << sig;
    EXPECT_EQ(temp_files(d), 0) << "signal " << sig;
  }
}
#endif

// A report that cannot be written whole (here: a file-size limit, as a full disk
// would do) ends the run with status 4 and leaves the earlier report in place.
TEST(Interrupted, WriteFailureKeepsEarlierReports) {
  WorkDir d("full");
  for (const char* f : {"pedigree.file", "hap.list", "hap.Xseg", "hap.found", "hap.filled", "clone.keys"}) {
    fs::copy_file(fs::path(TAVREL_EXAMPLES) / "demo/work" / f, d.path() / f);
  }
  d.write("bestmatches", "earlier bestmatches\n");
  d.write("bestmatchesEXTRA", "earlier bestmatchesEXTRA\n");
  // Standard output (about 8 KB) fits under the limit, bestmatchesEXTRA (13 KB) not.
  const std::string out = (d.path() / "../out.txt").string();
  const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const pid_t pid = launch(d.path(), {.out = fd, .err = fd, .resource = RLIMIT_FSIZE, .limit = 10240});
  ::close(fd);
  int rc = 0;
  ::waitpid(pid, &rc, 0);
  ASSERT_TRUE(WIFEXITED(rc)) << rc;
  EXPECT_EQ(WEXITSTATUS(rc), 4);
  const std::string text = WorkDir::slurp(out);
  EXPECT_NE(text.find("could not write bestmatchesEXTRA"), std::string::npos) << text.substr(text.size() > 300 ? text.size() - 300 : 0);
  EXPECT_EQ(text.find("completed normally"), std::string::npos);
  EXPECT_EQ(d.read("bestmatches"), "earlier bestmatches\n");
  EXPECT_EQ(d.read("bestmatchesEXTRA"), "earlier bestmatchesEXTRA\n");
  EXPECT_EQ(temp_files(d), 0);
}

// An input error after the reports were opened leaves them untouched as well.
TEST(Interrupted, InputErrorKeepsEarlierReports) {
  WorkDir d("inputerror");
  d.write("pedigree.file", "M 1 0 0 20000101 A\nM 1 0 0 20000101 B\n");  // duplicate: status 10
  d.write("bestmatches", "earlier\n");
  const RunResult r = d.run("1");
  EXPECT_EQ(r.status, 10);
  EXPECT_EQ(d.read("bestmatches"), "earlier\n");
  EXPECT_FALSE(d.exists("bestmatchesEXTRA"));
  EXPECT_EQ(temp_files(d), 0);
}
