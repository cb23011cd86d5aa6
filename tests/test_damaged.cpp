// Damaged and odd inputs, end to end: every input file, cut short, edited by hand,
// written by another program or with other line endings. Each row runs the real
// binary on a small working directory and checks the exit status and the first
// words of the message (errors), or that the run completes normally and read the
// data right (accepted inputs). A rerun then lists the new haplotype animals.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "e2e.h"

using namespace tavtest;

namespace {

using Files = std::map<std::string, std::string>;

std::string L(int hap, int block, int seg, int len = 1, const std::string& digits = "1") {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%10s%10s%10d%3d%3d%7d%8d%6d ", "50000", "100000", hap, 1, block, seg,
                seg * 100, len);
  return buf + digits + "\n";
}

const std::string kList3 = "1\ntitle\n" + L(1, 1, 1) + L(1, 1, 2) + L(1, 1, 3);
const std::string kFound = "1\nt\n0 0 1\n101 1 1 3 1 2 3\n101 2 1 3 1 2 3\n";
const std::string kFound2 = kFound + "102 1 1 3 4 5 6\n102 2 1 3 4 5 6\n";
const std::string kMB(1 << 20, 'X');
const std::string kMBDigits(1 << 20, '1');

// Animals 101 and 102; 101 is genotyped on 3 segments; segments 1..3 autosomal.
Files base_files() {
  return {{"pedigree.file", "M 101 0 0 20000101 A101\nM 102 0 0 20000101 A102\n"},
          {"../pedigrees.txt", "M 201 101 0\nF 202 0 102\n"},
          {"hap.list", kList3},
          {"hap.Xseg", "x\n4\n"},
          {"hap.found", kFound},
          {"hap.filled", "t\nt\n101 1\n"},
          {"clone.keys", "101 1\n102 2\n"}};
}

// A rerun: 101 (and 90) in the earlier pedigree, 101's haplotypes in the earlier
// files; 102 is new in both.
Files priors_files() {
  Files f = base_files();
  f["pedigree.priors"] = "M 101 0 0 20000101 A101\nM 90 0 0 19990101 A90\n";
  f["hap.listpriors"] = kList3;
  f["hap.found"] = kFound2;
  f["hap.foundpriors"] = kFound;
  f["hap.filled"] = "t\nt\n101 1\n102 1\n";
  f["hap.filledpriors"] = "t\nt\n101 1\n";
  return f;
}

struct Case {
  const char* name;
  bool priors;  // start from the rerun files
  Files files;  // replaces the base file of that name
  int status;
  // Errors: the start of the message line. Accepted inputs: the start of a console
  // line that shows the data was read right (a whole line when it ends in "\n").
  std::string line;
  const char* outfile = nullptr;  // an output file to compare, when given
  std::string outwant{};
};

// With one thread and with two: with two, the haplotype files' lines are counted and
// the haplotype list is read on helper threads beside the pedigree phases, and
// standard output, the status and the files must be the same.
void run_case(const Case& c) {
  WorkDir d(std::string("damaged-") + c.name);
  Files files = c.priors ? priors_files() : base_files();
  for (const auto& [name, text] : c.files) files[name] = text;
  for (const auto& [name, text] : files) d.write(name, text);
  std::string first;
  for (const char* threads : {"1", "2"}) {
    const std::string tag = std::string(c.name) + ", " + threads + " thread(s)";
    // Two threads even on a machine of one core.
    ::setenv("OMP_NUM_THREADS", "2", 1);
    RunResult r = d.run(threads);
    ::unsetenv("OMP_NUM_THREADS");
    EXPECT_EQ(r.status, c.status) << tag << "\n" << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    EXPECT_NE(r.out.find("\n" + c.line), std::string::npos) << tag << "\n" << r.out;
    const bool normal = r.out.find("\n Program tavrel completed normally\n") != std::string::npos;
    EXPECT_EQ(normal, c.status == 0) << tag;
    if (c.status != 0) {
      // Every damaged input is found before the search starts.
      EXPECT_EQ(r.out.find("Start threaded loop"), std::string::npos) << tag;
    }
    if (c.status == 0) {
      EXPECT_EQ(r.err, "") << tag;
    } else {
      // The message (the last line of c.line) on standard error too, naming the
      // program.
      std::string msg = c.line.substr(c.line.rfind('\n', c.line.size() - 2) + 1);
      msg.erase(0, 1);
      if (msg.rfind("tavrel: ", 0) != 0) msg = "tavrel: " + msg;
      EXPECT_EQ(r.err.rfind(msg, 0), 0u) << tag << "\n" << r.err;
    }
    if (first.empty()) {
      first = steady_lines(r.out);
    } else {
      EXPECT_EQ(steady_lines(r.out), first) << tag;
    }
    if (c.outfile != nullptr) {
      EXPECT_EQ(d.read(c.outfile), c.outwant) << tag;
    }
  }
}

std::string crlf(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == '\n') o += '\r';
    o += c;
  }
  return o;
}

std::string replace_all(std::string s, char from, char to) {
  for (char& c : s) {
    if (c == from) c = to;
  }
  return s;
}

}  // namespace

// Line endings and stray bytes, the same for every input file: CRLF endings and a
// last line without newline are read as the plain file; a NUL byte (a damaged or
// zero-filled file) and a carriage return inside a line (old Mac endings, which
// would merge every line into one record) are errors naming the file and line.
TEST(Damaged, LineEndingsAndBytesInEveryFile) {
  struct FileCase {
    const char* file;
    bool priors;        // hap.list is read only outside a rerun, the priors files only in one
    const char* shows;  // console line showing the file was read right
  } files[] = {
      {"pedigree.file", true, "          2 records in pedigree.file\n"},
      {"pedigree.priors", true, "          2 records in pedigree.priors\n"},
      {"../pedigrees.txt", true, "          2 records read from pedigrees.txt\n"},
      {"hap.list", false, "          3 records read from hap.list/hap.listpriors\n"},
      {"hap.listpriors", true, "          3 records read from hap.list/hap.listpriors\n"},
      {"hap.Xseg", true, " X-specific chromosome segments start at          4\n"},
      {"hap.found", true, "          4 records read from hap.found (unit 26)\n"},
      {"hap.foundpriors", true, "          6 records read from hap.found and hap.foundpriors\n"},
      {"hap.filled", true, "          2 records read from hap.filled (unit 27)\n"},
      {"hap.filledpriors", true, " Read hap.filledpriors\n"},
      {"clone.keys", true, "          2 records read from clone.keys\n"},
  };
  for (const FileCase& f : files) {
    const std::string good = (f.priors ? priors_files() : base_files())[f.file];
    const std::string tag = replace_all(std::string(f.file), '/', '_');
    const std::string err = std::string(" tavrel: input error in ") + f.file + " line 1: ";
    std::string nul = good;
    nul.insert(1, 1, '\0');
    const Case cases[] = {
        {"crlf", f.priors, {{f.file, crlf(good)}}, 0, f.shows},
        {"nofinal", f.priors, {{f.file, good.substr(0, good.size() - 1)}}, 0, f.shows},
        {"nul", f.priors, {{f.file, nul}}, 3, err + "NUL byte in the line"},
        {"cr", f.priors, {{f.file, replace_all(good, '\n', '\r')}}, 3, err + "carriage return inside the line"},
    };
    for (Case c : cases) {
      const std::string name = tag + "-" + c.name;
      c.name = name.c_str();
      run_case(c);
    }
  }
  // CRLF endings leave no carriage return in a stored identifier.
  run_case({"crlf-ids", true, {{"pedigree.file", crlf(priors_files()["pedigree.file"])}}, 0,
            "          1 new animal pedigrees\n", "NewAnimPed", id17("A102") + "\n"});
}

// Damaged values and records, file by file.
TEST(Damaged, ValuesAndRecords) {
  const std::string ped = "M 101 0 0 20000101 A101\n";
  const std::string xseg_err = " tavrel: input error in hap.Xseg";
  const Case cases[] = {
      // pedigree.file
      {"ped-nonnum", false, {{"pedigree.file", ped + "M 102 abc 0 20000101 A102\n"}}, 3,
       " tavrel: input error in pedigree.file line 2: 'abc' is not a number"},
      // A control byte of a bad value is shown escaped, never sent to the terminal.
      {"ped-escape", false, {{"pedigree.file", ped + "M 102 \x1b]0;x\x07 0 20000101 A102\n"}}, 3,
       " tavrel: input error in pedigree.file line 2: '\\x1b]0;x\\x07' is not a number"},
      {"ped-openquote", false, {{"pedigree.file", ped + "M 102 0 0 20000101 'A102\n"}}, 3,
       " tavrel: input error in pedigree.file line 2: quoted value left open"},
      {"ped-quotednum", false, {{"pedigree.file", ped + "M '102' 0 0 20000101 A102\n"}}, 3,
       " tavrel: input error in pedigree.file line 2: quoted value where a number belongs"},
      {"ped-nullvalue", false, {{"pedigree.file", ped + "M,102,,0,20000101,A102\n"}}, 3,
       " tavrel: input error in pedigree.file line 2: empty value where a number belongs"},
      // Cut off inside the last record: the end of the file inside a record counts as
      // the end of the file, so the records before it are read and the cut one is not.
      {"ped-cutlast", false, {{"pedigree.file", ped + "M 102 0 0 2000"}}, 0,
       "          1 records in pedigree.file\n"},
      // A short line inside the file takes its missing values from the next line, so
      // the next record starts at the wrong value.
      {"ped-cutmiddle", false, {{"pedigree.file", "M 101 0 0\nM 102 0 0 20000101 A102\n"}}, 3,
       " tavrel: input error in pedigree.file line 2: values left over after a record that runs over 2 lines"},
      {"ped-empty", false, {{"pedigree.file", ""}, {"hap.found", ""}, {"hap.filled", ""}}, 0,
       "          0 records in pedigree.file\n"},
      {"ped-blank", false, {{"pedigree.file", "\n  \n\t\n\n"}, {"hap.found", ""}, {"hap.filled", ""}}, 0,
       "          0 records in pedigree.file\n"},
      // A 1 MB identifier keeps its first 17 characters; the next record reads right.
      {"ped-mbline", true, {{"pedigree.file", "M 102 0 0 20000101 " + kMB + "\nM 101 0 0 20000101 A101\n"}}, 0,
       "          2 records in pedigree.file\n", "NewAnimPed", std::string(17, 'X') + "\n"},
      {"ped-mbnumber", false, {{"pedigree.file", "M " + kMBDigits + " 0 0 20000101 A\n"}}, 3,
       " tavrel: input error in pedigree.file line 1: '1111111111111111111111111111111111111111' is not a "
       "number (or does not fit 32 bits)\n"},
      {"ped-overflow", false, {{"pedigree.file", ped + "M 2147483648 0 0 20000101 A102\n"}}, 3,
       " tavrel: input error in pedigree.file line 2: '2147483648' is not a number (or does not fit 32 bits)"},
      {"ped-overflowneg", false, {{"pedigree.file", ped + "M 102 -2147483649 0 20000101 A102\n"}}, 3,
       " tavrel: input error in pedigree.file line 2: '-2147483649' is not a number"},
      {"ped-date", false, {{"pedigree.file", ped + "M 102 0 0 2O000101 A102\n"}}, 3,
       " tavrel: input error in pedigree.file line 2: birth date does not begin with a year"},

      // pedigree.priors
      {"pri-nonnum", true, {{"pedigree.priors", "M x101 0 0 20000101 A101\n"}}, 3,
       " tavrel: input error in pedigree.priors line 1: 'x101' is not a number"},
      {"pri-openquote", true, {{"pedigree.priors", "M 101 0 0 \"20000101 A101\n"}}, 3,
       " tavrel: input error in pedigree.priors line 1: quoted value left open"},
      {"pri-cutlast", true, {{"pedigree.priors", "M 101 0 0 20000101 A101\nM 90"}}, 0,
       "          1 records in pedigree.priors\n"},
      // Blank lines only: no records, so no rerun.
      {"pri-blank", true, {{"pedigree.priors", "\n\n   \n"}}, 0, "          0 records in pedigree.priors\n"},

      // ../pedigrees.txt
      {"pop-nonnum", false, {{"../pedigrees.txt", "M 201 101 0\nF 202 0 1O2\n"}}, 3,
       " tavrel: input error in ../pedigrees.txt line 2: '1O2' is not a number"},
      // With hap.list and hap.found damaged too: the population file comes first.
      {"pop-and-haps", false,
       {{"../pedigrees.txt", "M 201 101 0\nF 202 0 1O2\n"},
        {"hap.list", kList3 + L(1, 1, 2, 10000, "1")},
        {"hap.found", kFound + "102 3 1 3 1 2 3\n"}},
       3, " tavrel: input error in ../pedigrees.txt line 2: '1O2' is not a number"},
      // The pedigrees.txt reader runs beside the parent linking: the linking's line
      // comes first, then the reader's failure.
      {"pop-nonnum-late-parent", false,
       {{"pedigree.file", "M 101 102 0 20000101 A101\nM 102 0 0 20000101 A102\n"},
        {"../pedigrees.txt", "M 201 101 0\nF 202 0 1O2\n"}},
       3,
       " progeny A101              must follow parent A102              in pedigree.file\n"
       " tavrel: input error in ../pedigrees.txt line 2"},
      {"pop-cutlast", false, {{"../pedigrees.txt", "M 201 101 0\nF 202"}}, 0,
       "          1 records read from pedigrees.txt\n"},
      {"pop-empty", false, {{"../pedigrees.txt", ""}}, 0, "          0 records read from pedigrees.txt\n"},
      {"pop-mbline", false, {{"../pedigrees.txt", "M 201 101 0 " + kMB + "\nF 202 0 102\n"}}, 0,
       "          2 records read from pedigrees.txt\n"},

      // hap.list (fixed columns)
      // A line below the selector after the skip point was not seen by the sizes.
      {"list-hapno", false, {{"hap.list", "2\nt\n" + L(1, 2, 1) + L(1, 2, 1) + L(1, 2, 2) + L(1, 2, 3) + L(5, 1, 1)}}, 3,
       " tavrel: input error in hap.list line 7: haplotype number 5 is outside 1..1 (the sizes found in the "
       "selected blocks)\n"},
      {"list-segment", false, {{"hap.list", "2\nt\n" + L(1, 2, 1) + L(1, 2, 2) + L(1, 2, 3) + L(1, 1, 9)}}, 3,
       " tavrel: input error in hap.list line 6: segment 9 is outside 1..3 (the sizes found in the selected "
       "blocks)\n"},
      {"list-maxlen", false, {{"hap.list", "2\nt\n" + L(1, 2, 1) + L(1, 2, 2) + L(1, 2, 3) + L(1, 1, 1, 5, "12345")}},
       3,
       " tavrel: input error in hap.list line 6: length 5 is above 1 (the greatest length found in the "
       "selected blocks)\n"},
      {"list-len9999", false, {{"hap.list", kList3 + L(1, 1, 2, 10000, "1")}}, 3,
       " tavrel: input error in hap.list line 6: length 10000 is above 9999\n"},
      // Both damaged: the pedigree comes first in the run, whatever reads the list.
      {"list-and-ped", false,
       {{"hap.list", kList3 + L(1, 1, 2, 10000, "1")}, {"pedigree.file", ped + "M 102 abc 0 20000101 A102\n"}}, 3,
       " tavrel: input error in pedigree.file line 2: 'abc' is not a number"},
      {"list-negative", false, {{"hap.list", kList3 + L(1, 1, 2, -1, "")}}, 3,
       " tavrel: input error in hap.list line 6: length -1 is negative\n"},
      {"list-nonnum", false, {{"hap.list", kList3 + "     50000    100000       1x  1  1      1\n"}}, 3,
       " tavrel: input error in hap.list line 6: haplotype number (columns 21-30) is not a number\n"},
      {"list-overflow", false, {{"hap.list", kList3 + "     50000    1000009999999999  1  1      1\n"}}, 3,
       " tavrel: input error in hap.list line 6: haplotype number (columns 21-30) is not a number\n"},
      {"list-allele", false, {{"hap.list", kList3 + L(1, 1, 2, 1, "x")}}, 3,
       " tavrel: input error in hap.list line 6: allele digit in column 59 is not a number\n"},
      {"list-selector", false, {{"hap.list", "one\nt\n" + L(1, 1, 1)}}, 3,
       " tavrel: input error in hap.list line 1: 'one' is not a number"},
      // Cut inside the allele digits: the missing digits read as blanks, so 0.
      {"list-cutalleles", false, {{"hap.list", "1\ntitle\n" + L(1, 1, 1) + L(1, 1, 2) + L(1, 1, 3, 4, "12")}}, 0,
       "   0.50000   1.00000         1  1  1      3     300     4 1200\n"},
      // Cut before its segment: segment 0 is no segment.
      {"list-cutfields", false, {{"hap.list", kList3 + L(1, 1, 3).substr(0, 36)}}, 3,
       " tavrel: input error in hap.list line 6: segment 0 is outside 1..3"},
      // Blank lines hold no haplotype and are passed over.
      {"list-blanklines", false, {{"hap.list", "1\ntitle\n" + L(1, 1, 1) + "\n   \n" + L(1, 1, 2) + L(1, 1, 3) + "\n"}},
       0, "          3 records read from hap.list/hap.listpriors\n"},
      // An empty list has no segments, so the haplotype lines do not fit it.
      {"list-empty", false, {{"hap.list", ""}}, 3,
       " tavrel: input error in hap.found line 4: the line carries 3 haplotype numbers, more than the 0 "
       "segments of the haplotype list\n"},
      {"list-blank", false, {{"hap.list", "\n\n\n"}}, 3,
       " tavrel: input error in hap.found line 4: the line carries 3 haplotype numbers"},
      // Digits beyond a line's length are not alleles.
      {"list-mbline", false, {{"hap.list", kList3 + L(1, 1, 2, 1, kMBDigits)}}, 0,
       "          4 records read from hap.list/hap.listpriors\n"},

      // hap.Xseg
      {"xseg-missing", false, {{"hap.Xseg", "only a title\n"}}, 3,
       xseg_err + ": the first X-specific segment is missing (it belongs on line 2)\n"},
      {"xseg-empty", false, {{"hap.Xseg", ""}}, 3, xseg_err + ": the first X-specific segment is missing"},
      {"xseg-blank", false, {{"hap.Xseg", "\n \n\n"}}, 3, xseg_err + ": the first X-specific segment is missing"},
      {"xseg-nonnum", false, {{"hap.Xseg", "x\nfour\n"}}, 3,
       xseg_err + " line 2: 'four' is not a number (or does not fit 32 bits)\n"},
      {"xseg-overflow", false, {{"hap.Xseg", "x\n2147483648\n"}}, 3, xseg_err + " line 2: '2147483648' is not a number"},
      {"xseg-min", false, {{"hap.Xseg", "x\n-2147483648\n"}}, 3,
       xseg_err + " line 2: the first X-specific segment is out of range\n"},
      {"xseg-wide", false, {{"hap.Xseg", "x\n5\n"}}, 3,
       xseg_err + " line 2: the first X-specific segment 5 makes segments 1 to 4 autosomal, but the "
                  "haplotype list has only 3 segments\n"},
      // No autosomal segment: nothing to compare, and the run ends normally.
      {"xseg-negative", false, {{"hap.Xseg", "x\n-5\n"}}, 0, " X-specific chromosome segments start at         -5\n"},

      // hap.found
      {"found-pnt", false, {{"hap.found", kFound + "102 3 1 3 1 2 3\n"}}, 3,
       " tavrel: input error in hap.found line 6: pnt 3 is not 1 or 2\n"},
      {"found-negative", false, {{"hap.found", kFound + "102 1 1 -1\n"}}, 3,
       " tavrel: input error in hap.found line 6: segment count -1 is negative\n"},
      {"found-toolong", false, {{"hap.found", kFound + "102 1 1 4 1 2 3 4\n"}}, 3,
       " tavrel: input error in hap.found line 6: the line carries 4 haplotype numbers, more than the 3 "
       "segments of the haplotype list\n"},
      {"found-maxcount", false, {{"hap.found", kFound + "102 1 1 2147483647 1\n"}}, 3,
       " tavrel: input error in hap.found line 6: the line carries 2147483647 haplotype numbers"},
      {"found-nonnum", false, {{"hap.found", kFound + "102 1 1 3 1 2.5 3\n"}}, 3,
       " tavrel: input error in hap.found line 6: '2.5' is not a number (or does not fit 32 bits)\n"},
      {"found-overflow", false, {{"hap.found", kFound + "102 1 1 3 1 4294967296 3\n"}}, 3,
       " tavrel: input error in hap.found line 6: '4294967296' is not a number"},
      {"found-openquote", false, {{"hap.found", kFound + "102 1 1 3 1 '2 3\n"}}, 3,
       " tavrel: input error in hap.found line 6: quoted value left open"},
      {"found-selector", false, {{"hap.found", "one\nt\n0 0 1\n"}}, 3,
       " tavrel: input error in hap.found line 1: 'one' is not a number"},
      {"found-cutlast", false, {{"hap.found", kFound + "102 1 1 3 4 5 6\n102 2 1 3 4 5"}}, 0,
       "          3 records read from hap.found (unit 26)\n"},
      // A short line inside the file takes the next line's first value, and the rest
      // of that line is left over.
      {"found-cutmiddle", false, {{"hap.found", kFound + "102 1 1 3 1 2\n102 2 1 3 1 2 3\n"}}, 3,
       " tavrel: input error in hap.found line 7: values left over after a record that runs over 2 lines"},
      {"found-empty", false, {{"hap.found", ""}, {"hap.filled", ""}}, 0,
       "          0 records read from hap.found (unit 26)\n"},
      {"found-blank", false, {{"hap.found", "\n\n \n"}, {"hap.filled", ""}}, 0,
       "          0 records read from hap.found (unit 26)\n"},
      {"found-mbline", false, {{"hap.found", "1\n" + kMB + "\n0 0 1\n101 1 1 3 1 2 3\n101 2 1 3 1 2 3\n"}}, 0,
       "          2 records read from hap.found (unit 26)\n"},
      {"found-noped", false, {{"hap.found", kFound + "999 1 1 3 1 2 3\n"}}, 11,
       " Pedigree not found for haplotype in hap.found!       999\n"},

      // hap.foundpriors
      {"foundp-nonnum", true, {{"hap.foundpriors", kFound + "102 1 1 3 1 x 3\n"}}, 3,
       " tavrel: input error in hap.foundpriors line 6: 'x' is not a number"},
      {"foundp-cutlast", true, {{"hap.foundpriors", kFound + "102 1 1"}}, 0,
       "          6 records read from hap.found and hap.foundpriors\n"},
      {"foundp-toolong", true, {{"hap.foundpriors", kFound + "102 1 1 9 1 2 3 4 5 6 7 8 9\n"}}, 3,
       " tavrel: input error in hap.foundpriors line 6: the line carries 9 haplotype numbers, more than the 3"},
      {"foundp-empty", true, {{"hap.foundpriors", ""}}, 0,
       "          4 records read from hap.found and hap.foundpriors\n"},
      {"foundp-noped", true, {{"hap.foundpriors", "1\nt\n0 0 1\n999 1 1 3 1 2 3\n"}}, 12,
       " Pedigree not found for haplotype in foundpriors       999\n"},

      // hap.listpriors
      {"listp-nonnum", true, {{"hap.listpriors", kList3 + "     5O000\n"}}, 3,
       " tavrel: input error in hap.listpriors line 6: frequency (columns 1-10) is not a number\n"},
      {"listp-empty", true, {{"hap.listpriors", ""}}, 3,
       " tavrel: input error in hap.found line 4: the line carries 3 haplotype numbers, more than the 0"},
      // A damaged hap.list is not read in a rerun.
      {"listp-listunread", true, {{"hap.list", std::string("\0\r", 2)}}, 0,
       "          3 records read from hap.list/hap.listpriors\n"},

      // hap.filled
      {"filled-nonnum", false, {{"hap.filled", "t\nt\n101 one\n"}}, 3,
       " tavrel: input error in hap.filled line 3: 'one' is not a number"},
      {"filled-overflow", false, {{"hap.filled", "t\nt\n101 4294967297\n"}}, 3,
       " tavrel: input error in hap.filled line 3: '4294967297' is not a number"},
      {"filled-cutlast", false, {{"hap.filled", "t\nt\n101 1\n102"}}, 0,
       "          1 records read from hap.filled (unit 27)\n"},
      {"filled-titleonly", false, {{"hap.filled", "t\n"}}, 0, "          0 records read from hap.filled (unit 27)\n"},
      {"filled-blank", false, {{"hap.filled", "\n\n\n\n"}}, 0, "          0 records read from hap.filled (unit 27)\n"},
      // The genotypes after the code are not read, however long.
      {"filled-mbline", false, {{"hap.filled", "t\nt\n101 1 " + kMBDigits + "\n102 0\n"}}, 0,
       "          2 records read from hap.filled (unit 27)\n"},
      {"filled-noped", false, {{"hap.filled", "t\nt\n101 1\n999 1\n"}}, 13,
       " Pedigree not found for animal in hap.filled!       999\n"},
      {"filled-nohap", false, {{"hap.filled", "t\nt\n101 1\n102 0\n102 2\n"}}, 14,
       " hap.found missing for animal in hap.filled!       102\n"},

      // hap.filledpriors
      {"filledp-nonnum", true, {{"hap.filledpriors", "t\nt\n101 '1'\n"}}, 3,
       " tavrel: input error in hap.filledpriors line 3: quoted value where a number belongs"},
      {"filledp-cutlast", true, {{"hap.filledpriors", "t\nt\n101"}}, 0,
       "          2 records read from hap.filled (unit 27)\n"},
      {"filledp-nohap", true, {{"hap.filledpriors", "t\nt\n90 5\n"}}, 14,
       " hap.found missing for animal in hap.filledpriors!        90\n"},

      // clone.keys
      {"keys-nonnum", false, {{"clone.keys", "101 1\n102 two\n"}}, 3,
       " tavrel: input error in clone.keys line 2: 'two' is not a number"},
      {"keys-overflow", false, {{"clone.keys", "101 1\n102 99999999999\n"}}, 3,
       " tavrel: input error in clone.keys line 2: '99999999999' is not a number"},
      {"keys-cutlast", false, {{"clone.keys", "101 1\n102"}}, 0,
       "          1 records read from clone.keys\n"},
      {"keys-empty", false, {{"clone.keys", ""}}, 0, "          0 records read from clone.keys\n"},
      {"keys-blank", false, {{"clone.keys", "\n \n"}}, 0, "          0 records read from clone.keys\n"},
      {"keys-mbline", false, {{"clone.keys", "101 1 " + kMB + "\n102 2\n"}}, 0,
       "          2 records read from clone.keys\n"},
      // An animal without pedigree is reported and passed over.
      {"keys-noped", false, {{"clone.keys", "101 1\n999 2\n"}}, 0,
       " Pedigree not found for animal in clone.keys!       999\n"},
  };
  for (const Case& c : cases) run_case(c);
}

// Inputs that look odd but are sound: the run ends normally.
TEST(Damaged, SoundInputsThatLookOdd) {
  const Case cases[] = {
      // No animal has haplotypes: the segment count of the list does not matter.
      {"nohaps", false, {{"hap.found", ""}, {"hap.filled", ""}, {"hap.Xseg", "x\n50\n"}}, 0,
       "          0 number of genotypes (including imputed)\n"},
      // The last line is shorter than the autosomal segments: the rest reads 0.
      {"shortlast", false, {{"hap.found", kFound + "102 1 1 3 1 2 3\n102 2 1 2 1 2\n"}}, 0,
       "          2 number of genotypes (including imputed)\n"},
      // A lone last line gets an index of its own beyond ngeno.
      {"oddline", false, {{"hap.found", kFound + "102 1 1 3 3 2 1\n"}}, 0,
       "          1 number of genotypes (including imputed)\n"},
      // A catalogue with fewer segments than the echo shows.
      {"twosegs", false,
       {{"hap.list", "1\nt\n" + L(1, 1, 1) + L(1, 1, 2)}, {"hap.Xseg", "x\n3\n"},
        {"hap.found", "1\nt\n0 0 1\n101 1 1 2 8 9\n101 2 1 1 7\n"}},
       0, "       101   2     1        7      9      0      0      0\n"},
      // The sizes come from every line of the selected block, the line the second
      // pass skips included: a length above 9999 there is only shown (found by the
      // list fuzzer, whose check expected otherwise).
      {"skippedlong", false, {{"hap.list", "3\nt\n" + L(1, 3, 1, 10000) + L(1, 3, 1) + L(1, 3, 2) + L(1, 3, 3)}}, 0,
       " maxhap maxlen segs =          1     10000         3\n"},
      // A record over several lines, with blank lines between.
      {"overlines", false, {{"hap.found", "1\nt\n0 0 1\n101 1 1\n\n3 1\n2 3\n101 2 1 3 1 2 3\n"}}, 0,
       "       101   1     3        1      2      3      0      0\n"},
  };
  for (const Case& c : cases) run_case(c);
}

// Sizes beyond what the tables can hold end with a message and status 6 before
// anything is created: one catalogue line names segment 9,999,999, and 100,000
// haplotype lines (of no numbers) would need 2 x 9,999,999 numbers for each pair
// (the tables are sized by the file's lines, an upper bound of its records).
TEST(Damaged, TablesTooLargeForTheMachine) {
  std::string found = "1\nt\n0 0 1\n";
  for (int i = 0; i < 50000; ++i) found += "101 1 1 0\n101 2 1 0\n";
  run_case({"toolarge", false, {{"hap.list", kList3 + L(1, 1, 9999999)}, {"hap.found", found}, {"hap.filled", ""}}, 6,
            " tavrel: not enough memory for the haplotype tables ("});
}

// A pedigree.file of 12,000 records: with two threads a helper reads the records
// from row 4,097 on while the main thread reads those before, and the main thread
// then hashes the helper's rows in order. Everything must come as with one thread:
// the rows (101 in row 1, 102 in the last), the line numbers of messages (rows 50,
// 4,096 and 4,097 run over two lines each, so row k > 4,097 ends on line k + 3),
// and which of several faults ends the run.
TEST(Damaged, LargePedigreeReadInTwoParts) {
  const int n = 12000;
  auto line = [](int row, int anim, const std::string& date = "20000101") {
    return std::string(row % 2 ? "M " : "F ") + std::to_string(anim) + " 0 0 " + date + " A" + std::to_string(anim) +
           (row == 50 || row == 4096 || row == 4097 ? "\n" : " ") + "\n";
  };
  auto anim_of = [n](int row) { return row == 1 ? 101 : row == n ? 102 : 1000 + row; };
  // The pedigree with some rows replaced: row -> (animal number, date).
  auto ped = [&](std::map<int, std::pair<int, std::string>> edits) {
    std::string t;
    for (int row = 1; row <= n; ++row) {
      auto e = edits.find(row);
      t += e == edits.end() ? line(row, anim_of(row)) : line(row, e->second.first, e->second.second);
    }
    return t;
  };
  const std::string ok = "20000101";
  const std::string err = " tavrel: input error in pedigree.file line ";
  std::string newids;
  for (int row = 2; row <= n; ++row) {
    if (row != 9000) newids += id17("A" + std::to_string(anim_of(row))) + "\n";
  }
  const Case cases[] = {
      // A rerun: every row but those of 101 and 10,000 (row 9,000) is new, which the
      // hash table of all rows tells.
      {"two-parts", true,
       {{"pedigree.file", ped({})},
        {"pedigree.priors", priors_files()["pedigree.priors"] + "F 10000 0 0 20000101 A10000\n"}},
       0, "      12000 records in pedigree.file\n", "NewAnimPed", newids},
      {"two-date", false, {{"pedigree.file", ped({{9000, {anim_of(9000), "2O000101"}}})}}, 3,
       err + "9003: birth date does not begin with a year\n"},
      {"two-date-first", false, {{"pedigree.file", ped({{4097, {anim_of(4097), "x"}}})}}, 3,
       err + "4099: birth date does not begin with a year\n"},
      // An animal of the main thread's rows again among the helper's, and one of the
      // helper's rows twice.
      {"two-dup", false, {{"pedigree.file", ped({{9000, {1010, ok}}})}}, 10,
       " Duplicate IDs in pedigree.file !      1010\n"},
      {"two-dup-tail", false, {{"pedigree.file", ped({{9000, {anim_of(8000), ok}}})}}, 10,
       " Duplicate IDs in pedigree.file !      9000\n"},
      // The first fault in the file ends the run, whichever part holds it.
      {"two-main-first", false,
       {{"pedigree.file", ped({{100, {anim_of(100), "x"}}, {9000, {1010, ok}}})}}, 3,
       err + "101: birth date does not begin with a year\n"},
      {"two-dup-before-date", false,
       {{"pedigree.file", ped({{8000, {1010, ok}}, {9000, {anim_of(9000), "x"}}})}}, 10,
       " Duplicate IDs in pedigree.file !      1010\n"},
      {"two-date-before-dup", false,
       {{"pedigree.file", ped({{8000, {anim_of(8000), "x"}}, {9000, {1010, ok}}})}}, 3,
       err + "8003: birth date does not begin with a year\n"},
  };
  for (const Case& c : cases) run_case(c);
  // A number beyond the hash table's ends the run with status 0 after its message.
  WorkDir d("damaged-two-limit");
  for (const auto& [name, text] : base_files()) d.write(name, text);
  d.write("pedigree.file", ped({{9000, {100000000, ok}}}));
  std::string first;
  for (const char* threads : {"1", "2"}) {
    ::setenv("OMP_NUM_THREADS", "2", 1);
    RunResult r = d.run(threads);
    ::unsetenv("OMP_NUM_THREADS");
    EXPECT_EQ(r.status, 0) << threads;
    EXPECT_NE(r.out.find("\n  100000000  99999999 increase size of maxkey\n"), std::string::npos) << threads;
    EXPECT_EQ(r.out.find("completed normally"), std::string::npos) << threads;
    if (first.empty()) first = steady_lines(r.out);
    EXPECT_EQ(steady_lines(r.out), first) << threads;
  }
}

TEST(HapRerun, NewHaplotypeAnimalsAndTheirLines) {
  WorkDir d("haprerun");
  auto files = base_files();
  files["clone.keys"] = "";
  for (const auto& [name, text] : files) d.write(name, text);
  d.write("pedigree.file", "M 101 0 0 20000101 A101\nM 102 0 0 20000101 A102\nM 103 0 0 20000101 A103\n");
  d.write("pedigree.priors", "M 101 0 0 20000101 A101\n");
  d.write("hap.listpriors", kList3);
  d.write("hap.list", "not read in a rerun\n");
  // 101 is in both haplotype files, 102 and 103 only in this run's.
  d.write("hap.found", kFound + "103 1 1 3 4 5 6\n103 2 1 3 4 5 6\n102 1 1 3 7 8 9\n102 2 1 3 7 8 9\n");
  d.write("hap.foundpriors", "1\nt\n0 0 1\n101 1 1 3 1 2 3\n101 2 1 3 1 2 3\n");
  d.write("hap.filled", "t\nt\n101 1\n");
  d.write("hap.filledpriors", "t\nt\n103 2\n");
  RunResult r = d.run("1");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(d.read("NewAnimHap"), id17("A102") + "\n" + id17("A103") + "\n");
  const std::string want =
      "          1 records read from hap.filled (unit 27)\n"
      "\n"
      "\n"
      " Read hap.filledpriors\n"
      "\n"
      "\n"
      " Write all new haplotype animals\n"
      "\n"
      "\n"
      "          2 new animal haplotypes based on diffs in hap.found\n"
      "\n"
      "          0 records read from clone.keys\n"
      "\n"
      " Wall time: ";
  EXPECT_NE(r.out.find(want), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("          8 records read from hap.found and hap.foundpriors\n"
                       "          4 number of genotypes (including imputed)\n"),
            std::string::npos);
  EXPECT_EQ(r.err, "");
}
