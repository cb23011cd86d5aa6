// Common data mistakes that used to pass silently: each gets a warning on standard
// error with the figure behind it, while the run itself goes on as before.
#include <sys/wait.h>

#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "e2e.h"

using namespace tavtest;

namespace {

// The six demo inputs: every case copies them all, and the empty-folder case deletes them all
// again.
const char* const kInputs[] = {"pedigree.file", "hap.list", "hap.Xseg", "hap.found", "hap.filled", "clone.keys"};

// The demo population's inputs in a fresh working directory.
void copy_demo(const WorkDir& d) {
  // Each case uses a new WorkDir, so the target never exists yet; with default options copy_file
  // would throw if it did.
  for (const char* f : kInputs) fs::copy_file(fs::path(TAVREL_EXAMPLES) / "demo/work" / f, d.path() / f);
}

// Rewrites every line of a file.
void edit_lines(const WorkDir& d, const std::string& file, const std::function<std::string(const std::string&)>& f) {
  std::string out;
  // Every rewritten line is written back with its own trailing newline.
  for (const std::string& l : lines_of(d.read(file))) out += f(l) + "\n";
  d.write(file, out);
}

// Splits on runs of whitespace. The cases read the fields by position: 0 sex, 1 animal number, 2
// sire, 3 dam, 4 birth date.
std::vector<std::string> fields(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> v;
  std::string w;
  while (in >> w) v.push_back(w);
  return v;
}

// Rejoins with single spaces, with none before the first word. An empty vector gives an empty
// string.
std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& w : v) s += (s.empty() ? "" : " ") + w;
  return s;
}

// A nullptr warning means the unedited demo must run with an empty standard error and status 0.
struct Mistake {
  const char* name;
  std::function<void(const WorkDir&)> make;
  const char* warning;  // expected in standard error
};

}  // namespace

TEST(Mistakes, EachGetsAWarning) {
  const std::vector<Mistake> cases = {
      {"none", [](const WorkDir&) {}, nullptr},
      {"sire and dam columns swapped",
       [](const WorkDir& d) {
         edit_lines(d, "pedigree.file", [](const std::string& l) {
           auto v = fields(l);
           std::swap(v[2], v[3]);
           return joined(v);
         });
       },
       "are the sire and dam columns swapped?"},
      {"sex coded 1/2",
       [](const WorkDir& d) {
         // Only the first character changes, so the rest of each record stays intact; M becomes
         // '1' and anything else '2'.
         edit_lines(d, "pedigree.file", [](std::string l) { l[0] = l[0] == 'M' ? '1' : '2'; return l; });
       },
       "400 of 400 pedigree records have a sex code other than M or F ('2', '1')"},
      {"sex coded m/f",
       [](const WorkDir& d) {
         // Adding 32 turns the ASCII upper-case codes M and F into m and f.
         edit_lines(d, "pedigree.file", [](std::string l) { l[0] = static_cast<char>(l[0] + 32); return l; });
       },
       "have a sex code other than M or F ('f', 'm')"},
      {"dates with dashes",
       [](const WorkDir& d) {
         edit_lines(d, "pedigree.file", [](const std::string& l) {
           auto v = fields(l);
           // For example "20000513" becomes "2000-05-13". The expected warning quotes only the
           // first eight characters, "2000-05-".
           v[4] = v[4].substr(0, 4) + "-" + v[4].substr(4, 2) + "-" + v[4].substr(6);
           return joined(v);
         });
       },
       "400 of 400 birth dates are not 8 digits (the first: HOLUSA00098760613 '2000-05-'): dates look like YYYY-MM-DD"},
      {"pedigree sorted by animal number",
       [](const WorkDir& d) {
         auto lines = lines_of(d.read("pedigree.file"));
         std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
           // Numeric order puts any parent whose number is higher than its progeny's after that
           // progeny. stol throws if field 1 is not a number.
           return std::stol(fields(a)[1]) < std::stol(fields(b)[1]);
         });
         std::string s;
         for (const auto& l : lines) s += l + "\n";
         d.write("pedigree.file", s);
       },
       "parent links were dropped because the parent does not come before its progeny"},
      {"half of hap.found from another catalogue",
       [](const WorkDir& d) {
         // The second half of the animals get numbers of other haplotypes: each
         // segment's number taken from the next segment.
         auto lines = lines_of(d.read("hap.found"));
         // The first three lines are left as they are; editing starts halfway through the lines
         // after them.
         for (size_t i = 3 + (lines.size() - 3) / 2; i < lines.size(); ++i) {
           auto v = fields(lines[i]);
           // Rotating from field 4 moves each haplotype number one segment to the left, and the
           // first one moves to the end.
           std::rotate(v.begin() + 4, v.begin() + 5, v.end());
           lines[i] = joined(v);
         }
         std::string s;
         for (const auto& l : lines) s += l + "\n";
         d.write("hap.found", s);
       },
       "are hap.found's haplotype numbers from the catalogue of this hap.list"},
      {"hap.filled missing", [](const WorkDir& d) { fs::remove(d.path() / "hap.filled"); },
       "hap.filled did not exist and was created empty"},
      {"hap.filled for few animals", [](const WorkDir& d) { d.write("hap.filled", "title\nanimal code\n"); },
       "hap.filled holds 0 records for 200 genotyped animals"},
      {"an empty folder",
       [](const WorkDir& d) {
         for (const char* f : kInputs) fs::remove(d.path() / f);
       },
       "pedigree.file, hap.list, hap.Xseg, hap.found, hap.filled did not exist and were created empty: is "},
  };
  for (const Mistake& m : cases) {
    WorkDir d("mistake");
    copy_demo(d);
    m.make(d);
    const RunResult r = d.run("1");
    if (m.warning == nullptr) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "") << m.name;
      continue;
    }
    // Every warning carries this prefix, whatever the mistake.
    EXPECT_NE(r.err.find(std::string("tavrel: warning: ") ), std::string::npos) << m.name << "\n" << r.err;
    EXPECT_NE(r.err.find(m.warning), std::string::npos) << m.name << "\n" << r.err;
    if (std::string(m.name) == "an empty folder") {
      EXPECT_EQ(r.status, 3);  // hap.Xseg has no segment: the run stops there, as before
      continue;
    }
    // Apart from the empty folder, a warning must not change the exit status.
    EXPECT_EQ(r.status, 0) << m.name;
    // The warnings also have to be pointed to again in a closing line on standard error.
    EXPECT_NE(r.err.find(" (see above)\n"), std::string::npos) << m.name << "\n" << r.err;
    EXPECT_NE(r.out.find("Program tavrel completed normally"), std::string::npos) << m.name;
  }
}

// With TAVREL_STRICT set, a run with warnings ends with status 7 (its reports
// complete); without warnings it ends with 0.
TEST(Mistakes, StrictTurnsWarningsIntoAStatus) {
  WorkDir d("strict");
  copy_demo(d);
  ::setenv("TAVREL_STRICT", "1", 1);
  EXPECT_EQ(d.run("1").status, 0);
  const std::string best = d.read("bestmatches");
  // Removing hap.filled raises the same warning as the table case above.
  fs::remove(d.path() / "hap.filled");
  const RunResult r = d.run("1");
  ::unsetenv("TAVREL_STRICT");
  // Status 7 comes only from the run with a warning; the clean run under the same setting ended
  // with 0.
  EXPECT_EQ(r.status, 7);
  EXPECT_NE(r.err.find("TAVREL_STRICT is set"), std::string::npos) << r.err;
  // The reports are still written even though the status is not zero.
  EXPECT_NE(d.read("bestmatches"), "");
}
