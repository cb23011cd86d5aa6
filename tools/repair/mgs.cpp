/*
 * Adopts maternal grandsires as sires of dams without haplotypes by running the external tavrel
 * program on the suggested pedigree and counting its MGS verdicts. mgs_passes calls prepare once
 * to link the inputs into scratch/work. Each pass then writes pedigree.file there, runs tavrel,
 * reads bestmatches, turns the per-dam votes into decisions and applies them to `s`. The next pass
 * therefore runs on the changed pedigree, and the passes stop early once a run adopts nothing.
 */
#include "repair/mgs.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace trep {

namespace fs = std::filesystem;

namespace {

// Tally of one dam's genotyped progeny: each ADD or FIX verdict adds the row it names, and each
// verdict coded 1, 2 or 3 counts once.
struct Votes {
  std::vector<int32_t> proposed;  // rows of the proposed grandsires
  int keep = 0;                   // progeny whose verdict keeps the dam's sire
  std::string example;            // one verdict, for the evidence
};

// ADD and FIX name a grandsire that shares clearly more than any other; SUB only
// one that stands out against a recorded grandsire without haplotypes, which on
// simulated data is as often a relative of the right one.
bool proposes(const std::string& code) { return code == "ADD" || code == "FIX"; }
bool keeps(const std::string& code) { return code == "1" || code == "2" || code == "3"; }

// The working directory's inputs for a first run, linked into the scratch directory.
bool prepare(const MgsOptions& o, std::string& err) {
  // `ec` is shared with the lambda, so each step checks only the latest call. Removing the target
  // first lets a rerun replace stale links. A missing source is skipped without an error.
  std::error_code ec;
  const fs::path work = fs::path(o.scratch) / "work";
  fs::create_directories(work, ec);
  if (ec) {
    err = "cannot create " + work.string() + ": " + ec.message();
    return false;
  }
  auto link = [&](const fs::path& from, const fs::path& to) {
    fs::remove(to, ec);
    if (fs::exists(from)) fs::create_symlink(fs::absolute(from), to, ec);
    if (ec) err = "cannot link " + to.string() + ": " + ec.message();
    return !ec;
  };
  const fs::path wd(o.workdir);
  for (const char* f : {"hap.list", "hap.Xseg", "hap.found", "hap.filled", "clone.keys"}) {
    if (!link(wd / f, work / f)) return false;
  }
  // pedigrees.txt sits beside the working directory, so it is linked one level above work, keeping
  // the same relative layout.
  return link(wd / ".." / "pedigrees.txt", fs::path(o.scratch) / "pedigrees.txt");
}

bool run_tavrel(const MgsOptions& o, std::string& err) {
  const fs::path work = fs::path(o.scratch) / "work";
  const std::string console = (work / "console.txt").string();
  // The thread count is clamped to 1..99; for example 0 becomes 1 and 200 becomes 99.
  const std::string threads = std::to_string(std::clamp(o.threads, 1, 99));
  const pid_t pid = ::fork();
  if (pid < 0) {
    err = "cannot start " + o.tavrel;
    return false;
  }
  // In the child, stdout and stderr go to console.txt and the current directory becomes work. Exit
  // code 127 marks a failed open, chdir or exec, and the parent reports it as status 127.
  if (pid == 0) {
    const int fd = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::chdir(work.c_str()) != 0) ::_exit(127);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::execlp(o.tavrel.c_str(), "tavrel", threads.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  // waitpid is retried while it fails, for example when a signal interrupts it.
  while (::waitpid(pid, &status, 0) < 0) {
  }
  // A child ended by a signal is reported with status -1.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    err = "tavrel (" + o.tavrel + ") ended with status " +
          std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + " on the suggested pedigree; see " + console;
    return false;
  }
  return true;
}

}  // namespace

std::vector<Decision> mgs_adoptions(const Population& p, const Suggested& s, const std::vector<Verdict>& mgs,
                                    const MgsOptions& o, int pass) {
  const tav::Store& st = p.st;
  std::unordered_map<std::string, int32_t> row_by_id;
  row_by_id.reserve(static_cast<size_t>(st.nfile) * 2);
  // Ids are trimmed so they match the verdicts' animal names. With duplicate ids, emplace keeps
  // the first row.
  for (int32_t r = 1; r <= st.nfile; ++r) row_by_id.emplace(trim(st.animid(r)), r);
  auto row_of_id = [&](const std::string& id) {
    const auto it = row_by_id.find(id);
    return it == row_by_id.end() ? 0 : it->second;
  };
  std::map<int32_t, Votes> votes;  // by dam row, in row order
  for (const Verdict& v : mgs) {
    if (v.tag != "MGS") continue;
    const int32_t a = row_of_id(v.animal);
    if (a <= 0) continue;
    const int32_t d = p.row_of(s.parent[kDam][static_cast<size_t>(a)]);
    // Only progeny whose dam row is below their own row, female, and without haplotypes are
    // counted.
    if (d <= 0 || d > st.nfile || st.genoidx(d) > 0 || !p.female(d) || d >= a) continue;
    Votes& vt = votes[d];
    if (proposes(v.code)) {
      vt.proposed.push_back(row_of_id(v.first));
      // An unknown name maps to row 0. Row 0 then fails the agreement check, so it blocks that
      // dam.
      if (vt.example.empty()) vt.example = "MGS " + v.code + " " + (v.ancestor.empty() ? "-" : v.ancestor) + " -> " + v.first;
    } else if (keeps(v.code)) {
      ++vt.keep;
    }
  }
  std::vector<Decision> out;
  for (const auto& [d, vt] : votes) {
    // With min_votes 2, three progeny all naming row 57 and none keeping gives an adoption. Votes
    // for 57 and 60, or any single keep, give none.
    if (vt.proposed.empty() || vt.keep > 0 || static_cast<int>(vt.proposed.size()) < o.min_votes) continue;
    const int32_t x = vt.proposed.front();
    if (x <= 0 || std::any_of(vt.proposed.begin(), vt.proposed.end(), [&](int32_t y) { return y != x; })) continue;
    bool undated = false;
    // A candidate whose dates are unknown is rejected as well as one that cannot be a parent.
    if (p.female(x) || !may_be_parent(p, d, x, o.gap_days, undated) || undated) continue;
    const int32_t xnum = p.num[static_cast<size_t>(x)];
    const int32_t now = s.parent[kSire][static_cast<size_t>(d)];
    // A sire already suggested yields no decision, which lets the passes stop once nothing
    // changes.
    if (now == xnum) continue;
    Decision dc;
    dc.row = d;
    dc.role = kSire;
    dc.recorded = p.recnum[kSire][static_cast<size_t>(d)];
    dc.suggested = xnum;
    dc.action = now == 0 ? Action::added : Action::replaced;
    dc.pass = pass;
    dc.rec.row = p.row_of(dc.recorded);
    dc.cand.row = x;
    const size_t k = vt.proposed.size();
    dc.note = "grandsire of " + std::to_string(k) + " genotyped progeny, all agree";
    dc.tavrel = vt.example + (k > 1 ? " (x" + std::to_string(k) + ")" : "");
    out.push_back(std::move(dc));
  }
  return out;
}

bool mgs_passes(const Population& p, Suggested& s, std::vector<Decision>& ds, const MgsOptions& o, int& runs,
                std::string& err) {
  runs = 0;
  if (o.passes <= 0) return true;
  if (!prepare(o, err)) return false;
  bool ok = true;
  for (int pass = 1; pass <= o.passes; ++pass) {
    if (o.progress) std::fprintf(stderr, " grandsire pass %d: running tavrel on the suggested pedigree\n", pass);
    const std::string ped = (fs::path(o.scratch) / "work" / "pedigree.file").string();
    if (!write_pedigree(ped, p, s, err) || !run_tavrel(o, err)) {
      ok = false;
      break;
    }
    ++runs;
    const std::vector<Verdict> v = read_verdicts((fs::path(o.scratch) / "work" / "bestmatches").string());
    // Decisions from run n are tagged pass n+1.
    std::vector<Decision> add = mgs_adoptions(p, s, v, o, pass + 1);
    if (add.empty()) break;
    // They are applied before the next pass so that its tavrel run sees the adopted sires.
    apply_decisions(add, s);
    for (Decision& d : add) ds.push_back(std::move(d));
  }
  // On failure the scratch directory stays, so console.txt can be read.
  if (ok && !o.keep_scratch) {
    std::error_code ec;
    fs::remove_all(o.scratch, ec);
  }
  return ok;
}

std::string find_tavrel(const std::string& self) {
  std::error_code ec;
  // The path of the running binary comes from /proc/self/exe, falling back to `self` made
  // absolute.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe = fs::absolute(self, ec);
  for (const fs::path& c : {exe.parent_path() / "tavrel", exe.parent_path().parent_path() / "tavrel"}) {
    if (fs::exists(c) && ::access(c.c_str(), X_OK) == 0) return c.string();
  }
  // The bare name is left to execlp's PATH search.
  return "tavrel";
}

}  // namespace trep
