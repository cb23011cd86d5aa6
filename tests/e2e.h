// End-to-end helpers: a scratch working directory (with ../pedigrees.txt beside it)
// in which the real tavrel binary runs.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tavtest {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;  // exit status as the shell sees it
  std::string out, err;
};

class WorkDir {
 public:
  // Creates <tmp>/tavrel-<name>-<pid>/work and, unless told not to, an empty
  // ../pedigrees.txt.
  explicit WorkDir(const std::string& name, bool with_pedigrees = true) {
    root_ = fs::temp_directory_path() / ("tavrel-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    dir_ = root_ / "work";
    fs::create_directories(dir_);
    if (with_pedigrees) write("../pedigrees.txt", "");
  }
  ~WorkDir() { fs::remove_all(root_); }

  void write(const std::string& rel, const std::string& text) const {
    std::ofstream o(dir_ / rel, std::ios::binary);
    o << text;
  }
  std::string read(const std::string& rel) const {
    std::ifstream i(dir_ / rel, std::ios::binary);
    std::stringstream ss;
    ss << i.rdbuf();
    return ss.str();
  }
  bool exists(const std::string& rel) const { return fs::exists(dir_ / rel); }
  const fs::path& path() const { return dir_; }

  RunResult run(const std::string& args = "", const std::string& bin = TAVREL_BIN) const {
    RunResult r;
    const std::string out = (root_ / "stdout.txt").string();
    const std::string err = (root_ / "stderr.txt").string();
    const std::string cmd = "cd '" + dir_.string() + "' && '" + bin + "' " + args + " >'" + out +
                            "' 2>'" + err + "'";
    const int rc = std::system(cmd.c_str());
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
  }

  static std::string slurp(const std::string& p) {
    std::ifstream i(p, std::ios::binary);
    std::stringstream ss;
    ss << i.rdbuf();
    return ss.str();
  }

 private:
  fs::path root_, dir_;
};

// How `launch` starts tavrel in a working directory.
struct Launch {
  const char* arg = "1";     // the thread-count argument, or an option
  int out = -1, err = -1;    // descriptors for standard output and error (-1: /dev/null)
  int drop = -1;             // a descriptor the child must not keep (the read end of a pipe)
  int resource = -1;         // a resource limit (RLIMIT_AS, RLIMIT_FSIZE) and its value
  rlim_t limit = 0;
};

// Starts the real binary as a child of this process (no shell between, so signals
// and limits reach tavrel itself); the caller waits for the returned pid.
inline pid_t launch(const fs::path& dir, const Launch& l) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(l.out >= 0 ? l.out : null, 1);
  ::dup2(l.err >= 0 ? l.err : null, 2);
  if (l.drop >= 0) ::close(l.drop);
  if (l.resource >= 0) {
    const struct rlimit lim = {l.limit, l.limit};
    ::setrlimit(static_cast<decltype(RLIMIT_AS)>(l.resource), &lim);
  }
  if (::chdir(dir.c_str()) != 0) ::_exit(99);
  ::execl(TAVREL_BIN, TAVREL_BIN, l.arg, static_cast<char*>(nullptr));
  ::_exit(98);
}

// Standard output without the lines that differ from run to run or with the
// thread count (processors, times).
inline std::string steady_lines(const std::string& out) {
  std::string kept;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    end = end == std::string::npos ? out.size() : end + 1;
    const std::string_view line(out.data() + at, end - at);
    if (line.find("Wall time") == std::string_view::npos && line.find("processors") == std::string_view::npos &&
        line.find("CPU time") == std::string_view::npos && line.find("max threads") == std::string_view::npos) {
      kept.append(line);
    }
    at = end;
  }
  return kept;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::string cur;
  std::istringstream in(text);
  while (std::getline(in, cur)) v.push_back(cur);
  return v;
}

// The 132-column report line: sex, animal, dam code, tag, match code, ancestor,
// three related identifiers and five numbers (6 columns, 1 decimal).
std::string report_line(char sex, const std::string& id, const std::string& damcode,
                        const std::string& tag, const std::string& code, const std::string& anc,
                        const std::string& r1, const std::string& r2, const std::string& r3,
                        double e, double a, double p1, double p2, double p3);

// A 17-character identifier padded with blanks.
inline std::string id17(const std::string& s) { return (s + std::string(17, ' ')).substr(0, 17); }

inline const std::string kUnk = "  UNK000000000000";

}  // namespace tavtest
