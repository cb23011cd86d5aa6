// Damaged files that must not cost the run its memory or its word: a file of NUL
// bytes is refused within its first buffer, and a file that changes between the
// counting and the reading pass is an input error.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "e2e.h"
#include "input/textfile.h"

using namespace tavtest;

// A zero-filled hap.found of 1 GB (a sparse file: no disk space) ends the run with
// status 3 and its message while the run stays small.
TEST(DamagedFiles, ZeroFilledFileRefusedWithinItsFirstBuffer) {
  WorkDir d("zerofilled");
  for (const char* f : {"pedigree.file", "hap.list", "hap.Xseg", "hap.filled", "clone.keys"}) {
    fs::copy_file(fs::path(TAVREL_EXAMPLES) / "demo/work" / f, d.path() / f);
  }
  {
    const int fd = ::open((d.path() / "hap.found").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
    ::close(fd);
  }
  const pid_t pid = launch(d.path(), {});
  int status = 0;
  struct rusage ru {};
  ASSERT_EQ(::wait4(pid, &status, 0, &ru), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_LT(ru.ru_maxrss, 100 * 1024) << "peak resident kB";  // was over 2 GB
  const RunResult r = d.run("1");
  EXPECT_NE(r.err.find("hap.found line 1: NUL byte in the line"), std::string::npos) << r.err;
}

// The reading pass must find the file as the counting pass left it.
TEST(DamagedFiles, FileChangedBetweenPasses) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string path = (fs::temp_directory_path() / ("tavrel-changed-" + std::to_string(::getpid()))).string();
  auto write = [&](int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += "M " + std::to_string(i + 1) + " 0 0 20000101 A\n";
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  };
  auto passes = [&](int then) {
    tav::TextFile f;
    f.open_or_create(path);
    std::string_view line;
    while (f.next(line)) {
    }
    f.rewind();
    write(then);
    while (f.next(line)) {
    }
  };
  write(10);
  EXPECT_EXIT(passes(5), testing::ExitedWithCode(3), "line 5: the file shrank from [0-9]+ to [0-9]+ bytes between the counting and the reading pass");
  write(10);
  EXPECT_EXIT(passes(12), testing::ExitedWithCode(3), "line 12: the file grew from [0-9]+ to [0-9]+ bytes");
  write(10);
  passes(10);  // the same length: read as before
  std::remove(path.c_str());
}

#ifdef TAVREL_SIM
// Under any address-space limit the run completes (on fewer threads when no more
// can start) or ends with status 6 and a message: never an abort inside the thread
// team or the threading run time.
TEST(DamagedFiles, AnyAddressSpaceLimitEndsCleanly) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under these limits";
#endif
  WorkDir d("addrspace");
  const std::string cmd = std::string("'") + TAVREL_SIM + "' --quiet --seed 5 --animals 3000 --genotyped 0.4" +
                          " --autosomal 100 --xsegments 6 --out '" + d.path().string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string err = (d.path() / "../err.txt").string();
  ::setenv("OMP_NUM_THREADS", "2", 1);
  // A limit under which `tavrel --version` does not end cleanly is one the program
  // cannot start under at all (the loader fails, or crashes, before tavrel runs).
  auto starts_under = [&](rlim_t limit) {
    int status = 0;
    ::waitpid(launch(d.path(), {.arg = "--version", .resource = RLIMIT_AS, .limit = limit}), &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  int completed = 0, short_of_memory = 0;
  for (long mb = 4; mb <= 48; mb += 2) {
    const rlim_t limit = static_cast<rlim_t>(mb) << 20;
    if (!starts_under(limit)) continue;  // too small for the loader to map the program
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t pid = launch(d.path(), {.arg = "2", .err = e, .resource = RLIMIT_AS, .limit = limit});
    ::close(e);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const std::string text = WorkDir::slurp(err);
    ASSERT_TRUE(WIFEXITED(status)) << mb << " MB: signal " << WTERMSIG(status) << "\n" << text;
    const int s = WEXITSTATUS(status);
    EXPECT_TRUE(s == 0 || s == 6) << mb << " MB: status " << s << "\n" << text;
    if (s == 6) {
      EXPECT_NE(text.find("not enough memory"), std::string::npos) << mb << " MB\n" << text;
      ++short_of_memory;
    }
    completed += s == 0;
  }
  EXPECT_GT(completed, 0);
  EXPECT_GT(short_of_memory, 0);
}
#endif
