// The population simulator: the files it writes keep the pedigree's order and dates,
// hold two haplotype lines per genotyped animal, are Mendelian-consistent down to the
// allele strings, record every planted error truthfully, read back through tavrel's
// own readers, and are the same bytes for the same seed.
#ifdef TAVREL_SIM

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "e2e.h"
#include "loadinputs.h"

using namespace tavtest;

namespace {

// One row of truth.txt, read by SimDir::load. rs and rd are checked against the sire and dam
// columns of pedigree.file. ts and td are the parents the haplotype lines are checked against.
// Each differs from its recorded counterpart exactly where a matching tag sits in errs.
struct TruthRec {
  int num = 0;
  char sex = 'M';
  int date = 0;
  std::string id;
  int ts = 0, td = 0, rs = 0, rd = 0;
  // Otherwise the code hap.filled gives this animal.
  int code = -1;  // -1: no haplotypes
  // 0 outside a clone group; inside one, the number of the group's key animal, which is itself a
  // member.
  int clone = 0;
  // Comma-separated tags from the last column, such as MS or WS:brother; empty when that column is
  // "-".
  std::set<std::string> errs;
};

// Empty fields are dropped, so runs of separators count as one and leading ones vanish: "4  1 3"
// gives {"4","1","3"}.
std::vector<std::string> split(const std::string& line, char sep = ' ') {
  std::vector<std::string> f;
  std::string cur;
  std::istringstream in(line);
  while (std::getline(in, cur, sep)) {
    if (!cur.empty()) f.push_back(cur);
  }
  return f;
}

// Runs the simulator into `d` with the given options; returns its exit status.
int simulate(const WorkDir& d, const std::string& opts) {
  // The binary and the output path are single-quoted for the shell, while opts stays unquoted so
  // that it splits into separate arguments.
  const std::string cmd = std::string("'") + TAVREL_SIM + "' --quiet --out '" + d.path().string() + "' " + opts;
  const int rc = std::system(cmd.c_str());
  // std::system returns a wait status; death by a signal maps to -1, so it can never pass as exit
  // code 0.
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Parsed view of one simulator output directory, filled by load and shared by the tests below.
struct SimDir {
  std::vector<TruthRec> truth;  // row order
  std::map<int, size_t> row;    // animal number -> index
  std::vector<std::vector<std::string>> ped;
  std::map<int, std::pair<std::vector<int>, std::vector<int>>> haps;
  std::vector<int> hap_order;   // animals of hap.found in order
  std::map<std::pair<int, int>, std::string> alleles;  // (segment, haplotype) -> allele string
  // Segments numbered xseg and above are the X; segs is the segment count of the last hap.found
  // pair read, and stays 0 when there is none.
  int xseg = 0, segs = 0;

  // Throws std::out_of_range for a number that has no truth row.
  const TruthRec& at(int num) const { return truth[row.at(num)]; }

  // Uses ASSERT_* inside a void function, so a fatal failure only returns from here; callers wrap
  // it in ASSERT_NO_FATAL_FAILURE to stop the test too.
  void load(const WorkDir& d) {
    // truth.txt lies one directory above the output directory.
    for (const auto& l : lines_of(d.read("../truth.txt"))) {
      if (l.empty() || l[0] == '#') continue;
      // Expects at least eleven space-separated fields; std::stoi throws on a non-numeric field.
      const auto f = split(l);
      TruthRec t;
      t.num = std::stoi(f[0]);
      t.sex = f[1][0];
      t.date = std::stoi(f[2]);
      t.id = f[3];
      t.ts = std::stoi(f[4]);
      t.td = std::stoi(f[5]);
      t.rs = std::stoi(f[6]);
      t.rd = std::stoi(f[7]);
      t.code = f[8] == "-" ? -1 : std::stoi(f[8]);
      t.clone = std::stoi(f[9]);
      if (f[10] != "-") {
        for (const auto& e : split(f[10], ',')) t.errs.insert(e);
      }
      // A repeated animal number would point row at its later record.
      row[t.num] = truth.size();
      truth.push_back(t);
    }
    for (const auto& l : lines_of(d.read("pedigree.file"))) ped.push_back(split(l));
    const auto found = lines_of(d.read("hap.found"));
    for (size_t i = 3; i + 1 < found.size(); i += 2) {
      const auto a = split(found[i]);
      const auto b = split(found[i + 1]);
      // Both lines must name the same animal and carry line numbers 1 then 2.
      ASSERT_EQ(a[0], b[0]) << "line " << i + 1;
      ASSERT_EQ(a[1], "1");
      ASSERT_EQ(b[1], "2");
      std::vector<int> h1, h2;
      for (size_t k = 4; k < a.size(); ++k) h1.push_back(std::stoi(a[k]));
      for (size_t k = 4; k < b.size(); ++k) h2.push_back(std::stoi(b[k]));
      ASSERT_EQ(h1.size(), static_cast<size_t>(std::stoi(a[3])));
      const int num = std::stoi(a[0]);
      ASSERT_EQ(haps.count(num), 0u) << "animal " << num << " listed twice";
      haps[num] = {h1, h2};
      hap_order.push_back(num);
      segs = static_cast<int>(h1.size());
    }
    const auto list = lines_of(d.read("hap.list"));
    // hap.list has two header lines and fixed columns. Characters 20–29 hold the haplotype number,
    // 36–42 the segment, and the allele string runs from 58 to the end. std::stoi skips the
    // leading blanks of each column.
    for (size_t i = 2; i < list.size(); ++i) {
      const std::string& l = list[i];
      alleles[{std::stoi(l.substr(36, 7)), std::stoi(l.substr(20, 10))}] = l.substr(58);
    }
    // Takes the second non-empty line of hap.Xseg, since split drops empty lines; at throws when
    // there are fewer than two.
    xseg = std::stoi(split(d.read("hap.Xseg"), '\n').at(1));
  }
};

// 3000 animals with 35% genotyped gives the 1050 the first test expects. 60 autosomal plus 6 X
// segments gives 66 segments, with the X starting at 61.
const char kSmall[] = "--animals 3000 --genotyped 0.35 --generations 4 --autosomal 60 --xsegments 6 --seglen 20";

}  // namespace

TEST(Sim, PedigreeOrderDatesAndHaplotypeLines) {
  WorkDir d("sim-order");
  ASSERT_EQ(simulate(d, std::string(kSmall) + " --seed 5"), 0);
  SimDir s;
  ASSERT_NO_FATAL_FAILURE(s.load(d));
  ASSERT_EQ(s.truth.size(), 3000u);
  ASSERT_EQ(s.ped.size(), 3000u);
  std::map<int, size_t> pedrow;
  int genotyped = 0;
  for (size_t r = 0; r < s.ped.size(); ++r) {
    const auto& f = s.ped[r];
    // Six fields: sex, number, recorded sire, recorded dam, a field not checked here, and a
    // 17-character id.
    ASSERT_EQ(f.size(), 6u);
    const TruthRec& t = s.truth[r];
    EXPECT_EQ(std::stoi(f[1]), t.num);
    EXPECT_TRUE(f[0] == "M" || f[0] == "F");
    EXPECT_EQ(f[5].size(), 17u);
    EXPECT_EQ(f[5], t.id);
    EXPECT_EQ(std::stoi(f[2]), t.rs);
    EXPECT_EQ(std::stoi(f[3]), t.rd);
    // Every parent, recorded or true, stands on an earlier row and was born earlier;
    // recorded sires are males, recorded dams females.
    for (int p : {t.rs, t.rd, t.ts, t.td}) {
      // 0 stands for an unknown parent.
      if (p == 0) continue;
      ASSERT_TRUE(pedrow.count(p)) << "parent " << p << " of " << t.num << " does not precede it";
      EXPECT_LT(s.at(p).date, t.date) << t.num;
    }
    if (t.rs != 0) {
      EXPECT_EQ(s.at(t.rs).sex, 'M');
    }
    if (t.rd != 0) {
      EXPECT_EQ(s.at(t.rd).sex, 'F');
    }
    pedrow[t.num] = r;
    if (t.code >= 0) {
      ++genotyped;
      EXPECT_TRUE(s.haps.count(t.num)) << "genotyped " << t.num << " has no haplotype lines";
    }
  }
  // 0.35 × 3000 = 1050.
  EXPECT_EQ(genotyped, 1050);
  EXPECT_EQ(s.haps.size(), static_cast<size_t>(genotyped));
  EXPECT_EQ(s.segs, 66);
  EXPECT_EQ(s.xseg, 61);
  // hap.filled: the same animals in the same order, with their codes.
  const auto filled = lines_of(d.read("hap.filled"));
  // Two header lines, then one line per animal in hap.found order.
  ASSERT_EQ(filled.size(), s.hap_order.size() + 2);
  for (size_t i = 0; i < s.hap_order.size(); ++i) {
    const auto f = split(filled[i + 2]);
    EXPECT_EQ(std::stoi(f[0]), s.hap_order[i]);
    EXPECT_EQ(std::stoi(f[1]), s.at(s.hap_order[i]).code);
  }
  // Every haplotype number written is in the catalogue.
  for (const auto& [num, h] : s.haps) {
    for (int seg = 1; seg <= s.segs; ++seg) {
      // A haplotype number is only valid together with its segment, so each is looked up under
      // (segment, number).
      EXPECT_TRUE(s.alleles.count({seg, h.first[static_cast<size_t>(seg - 1)]}));
      EXPECT_TRUE(s.alleles.count({seg, h.second[static_cast<size_t>(seg - 1)]}));
    }
  }
  // The population pedigree holds every record of pedigree.file and more.
  const auto population = lines_of(d.read("../pedigrees.txt"));
  // The first ped.size() lines must match pedigree.file field for field, and there must be lines
  // beyond them.
  EXPECT_GT(population.size(), s.ped.size());
  for (size_t r = 0; r < s.ped.size(); ++r) EXPECT_EQ(split(population[r]), s.ped[r]);
}

TEST(Sim, MendelianAllelesAndTruthfulErrors) {
  WorkDir d("sim-mendel");
  // No imputation noise, many crossovers inside segments and many planted errors.
  ASSERT_EQ(simulate(d, std::string(kSmall) +
                            " --seed 9 --noise 0 --recomb 0.05 --wrong-sire 0.2 --wrong-dam 0.15"
                            " --missing-sire 0.05 --missing-dam 0.05 --missing-mgs 0.2 --clones 6"),
            0);
  SimDir s;
  ASSERT_NO_FATAL_FAILURE(s.load(d));
  // Checks each allele position separately: the child fits when every character equals the one at
  // the same place in either parental string. This admits crossovers inside a segment, so "ACA"
  // fits parents "AAA" and "CCC".
  auto fits = [&](int seg, int child, int p1, int p2) {
    const std::string& c = s.alleles.at({seg, child});
    const std::string& a = s.alleles.at({seg, p1});
    const std::string& b = s.alleles.at({seg, p2});
    for (size_t i = 0; i < c.size(); ++i) {
      if (c[i] != a[i] && c[i] != b[i]) return false;
    }
    return true;
  };
  int trios = 0, recombinants = 0;
  for (const auto& [num, h] : s.haps) {
    const TruthRec& t = s.at(num);
    // A male's two lines carry the same haplotype number on every X segment.
    if (t.sex == 'M') {
      for (int seg = s.xseg; seg <= s.segs; ++seg) {
        EXPECT_EQ(h.first[static_cast<size_t>(seg - 1)], h.second[static_cast<size_t>(seg - 1)]) << num;
      }
    }
    // Only animals whose true parents both have haplotype lines are checked as trios.
    if (!s.haps.count(t.ts) || !s.haps.count(t.td)) continue;
    ++trios;
    const auto& sire = s.haps.at(t.ts);
    const auto& dam = s.haps.at(t.td);
    for (int seg = 1; seg <= s.segs; ++seg) {
      const size_t k = static_cast<size_t>(seg - 1);
      const int c1 = h.first[k], c2 = h.second[k];
      // Line 1 comes from the sire, line 2 from the dam; on the X a daughter has her
      // sire's single X and a son his dam's on both lines.
      if (seg >= s.xseg && t.sex == 'M') {
        EXPECT_TRUE(fits(seg, c1, dam.first[k], dam.second[k])) << num << " segment " << seg;
        continue;
      }
      if (seg >= s.xseg) {
        EXPECT_EQ(c1, sire.first[k]) << num << " segment " << seg;
      } else {
        EXPECT_TRUE(fits(seg, c1, sire.first[k], sire.second[k])) << num << " segment " << seg;
      }
      EXPECT_TRUE(fits(seg, c2, dam.first[k], dam.second[k])) << num << " segment " << seg;
      // A number matching neither sire haplotype can only come from a mixed string, so it counts
      // as a crossover inside the segment.
      if (c1 != sire.first[k] && c1 != sire.second[k]) ++recombinants;
    }
  }
  EXPECT_GT(trios, 100);
  EXPECT_GT(recombinants, 10);

  // Errors: recorded parents differ from the true ones exactly where an error is
  // planted, and a wrong parent is the relative the truth file says it is.
  std::set<int> dams;
  // True dams of all animals; an MG tag is expected only on an animal in this set.
  for (const auto& t : s.truth) dams.insert(t.td);
  std::map<std::string, int> kinds;
  for (const auto& t : s.truth) {
    for (const auto& e : t.errs) ++kinds[e];
    const bool sire_err = t.errs.count("MS") || t.errs.count("MG") || t.errs.count("WS:sire") ||
                          t.errs.count("WS:brother") || t.errs.count("WS:son") || t.errs.count("WS:herd") ||
                          t.errs.count("WS:other");
    EXPECT_EQ(sire_err, t.rs != t.ts) << t.num;
    const bool dam_err = t.errs.count("MD") || t.errs.count("WD:dam") || t.errs.count("WD:sister") ||
                         t.errs.count("WD:herd");
    EXPECT_EQ(dam_err, t.rd != t.td) << t.num;
    if (t.errs.count("MS") || t.errs.count("MG")) {
      EXPECT_EQ(t.rs, 0);
    }
    if (t.errs.count("MD")) {
      EXPECT_EQ(t.rd, 0);
    }
    if (t.errs.count("MG")) {
      EXPECT_TRUE(dams.count(t.num)) << t.num;
    }
    if (t.errs.count("WS:sire")) {
      // The recorded sire is the true sire's own true sire.
      EXPECT_EQ(t.rs, s.at(t.ts).ts);
    }
    if (t.errs.count("WS:brother")) {
      // The recorded sire shares its true sire with the true sire, without being the true sire
      // itself.
      EXPECT_EQ(s.at(t.rs).ts, s.at(t.ts).ts);
      EXPECT_NE(t.rs, t.ts);
    }
    if (t.errs.count("WS:son")) {
      // The recorded sire is a son of the animal's true sire.
      EXPECT_EQ(s.at(t.rs).ts, t.ts);
    }
    if (t.errs.count("WD:dam")) {
      EXPECT_EQ(t.rd, s.at(t.td).td);
    }
    if (t.errs.count("WD:sister")) {
      EXPECT_EQ(s.at(t.rd).td, s.at(t.td).td);
    }
  }
  // Each of these kinds must be planted at least once; WS:son, WS:other and WD:sister are not
  // required.
  for (const char* k : {"MS", "MD", "MG", "WS:sire", "WS:brother", "WS:herd", "WD:herd", "WD:dam"}) {
    EXPECT_GT(kinds[k], 0) << k;
  }

  // Clone groups: same parents, birth date and haplotypes; clone.keys lists a key
  // (code 1) and then its clones.
  std::map<int, std::vector<int>> groups;
  // Members are gathered in truth row order, so members.front() == key means the key animal comes
  // before its clones.
  for (const auto& t : s.truth) {
    if (t.clone != 0) groups[t.clone].push_back(t.num);
  }
  EXPECT_GE(groups.size(), 2u);
  for (const auto& [key, members] : groups) {
    EXPECT_GE(members.size(), 2u);
    EXPECT_EQ(members.front(), key);
    for (int m : members) {
      EXPECT_EQ(s.at(m).date, s.at(key).date);
      EXPECT_EQ(s.at(m).ts, s.at(key).ts);
      EXPECT_GE(s.at(m).code, 1);
      // Compares both haplotype lines over all segments at once.
      EXPECT_EQ(s.haps.at(m), s.haps.at(key));
    }
  }
  // Each code-1 line in clone.keys opens a group, and the lines that follow belong to it. A line
  // before any key is therefore expected to have clone 0.
  int key = 0;
  for (const auto& l : lines_of(d.read("clone.keys"))) {
    const auto f = split(l);
    if (f[1] == "1") key = std::stoi(f[0]);
    EXPECT_EQ(s.at(std::stoi(f[0])).clone, key);
  }
}

TEST(Sim, SameSeedSameBytes) {
  WorkDir a("sim-seed-a"), b("sim-seed-b"), c("sim-seed-c");
  const std::string opts = std::string(kSmall) + " --priors --seed 11";
  ASSERT_EQ(simulate(a, opts), 0);
  ASSERT_EQ(simulate(b, opts), 0);
  ASSERT_EQ(simulate(c, std::string(kSmall) + " --priors --seed 12"), 0);
  // With --priors the earlier-run files must also be non-empty and identical.
  for (const char* f : {"pedigree.file", "../pedigrees.txt", "../truth.txt", "hap.list", "hap.Xseg", "hap.found",
                        "hap.filled", "clone.keys", "pedigree.priors", "hap.listpriors", "hap.foundpriors",
                        "hap.filledpriors"}) {
    const std::string x = a.read(f);
    EXPECT_FALSE(x.empty()) << f;
    EXPECT_TRUE(x == b.read(f)) << f << " differs between two runs with the same seed";
  }
  // A different seed must change the pedigree and the haplotypes, which shows the seed is actually
  // used.
  EXPECT_NE(a.read("pedigree.file"), c.read("pedigree.file"));
  EXPECT_NE(a.read("hap.found"), c.read("hap.found"));
}

TEST(Sim, EarlierRunForARerun) {
  WorkDir d("sim-priors");
  ASSERT_EQ(simulate(d, std::string(kSmall) + " --priors --seed 3"), 0);
  SimDir s;
  ASSERT_NO_FATAL_FAILURE(s.load(d));
  // The earlier run holds every animal born before the last year: the same records,
  // haplotype lines and codes; its catalogue is the whole list.
  int last_year = 0;
  // The year is date / 10000, so 20010101 falls in year 2001.
  for (const auto& t : s.truth) last_year = std::max(last_year, t.date / 10000);
  std::string ped, found = "", filled;
  const auto all_found = lines_of(d.read("hap.found"));
  const auto all_filled = lines_of(d.read("hap.filled"));
  const auto all_ped = lines_of(d.read("pedigree.file"));
  for (size_t r = 0; r < s.truth.size(); ++r) {
    // Relies on pedigree.file rows following truth rows, which the first test checks.
    if (s.truth[r].date / 10000 < last_year) ped += all_ped[r] + "\n";
  }
  for (size_t i = 0; i < s.hap_order.size(); ++i) {
    if (s.at(s.hap_order[i]).date / 10000 >= last_year) continue;
    found += all_found[3 + 2 * i] + "\n" + all_found[4 + 2 * i] + "\n";
    filled += all_filled[2 + i] + "\n";
  }
  EXPECT_FALSE(ped.empty());
  EXPECT_LT(ped.size(), d.read("pedigree.file").size());
  EXPECT_EQ(d.read("pedigree.priors"), ped);
  const std::string fp = d.read("hap.foundpriors");
  // The header runs through the first "0 0 1 0" line, which is 8 characters with its newline, and
  // must equal the same-length start of hap.found.
  EXPECT_EQ(fp.substr(0, fp.find("0 0 1 0\n") + 8), d.read("hap.found").substr(0, fp.find("0 0 1 0\n") + 8));
  EXPECT_EQ(fp.substr(fp.find("0 0 1 0\n") + 8), found);
  const std::string flp = d.read("hap.filledpriors");
  // "animal code\n" is 12 characters; whatever follows it must be exactly the kept hap.filled
  // lines.
  EXPECT_EQ(flp.substr(flp.find("animal code\n") + 12), filled);
  EXPECT_EQ(d.read("hap.listpriors"), d.read("hap.list"));
  // Without --priors, the earlier run's files are removed again.
  ASSERT_EQ(simulate(d, std::string(kSmall) + " --seed 3"), 0);
  EXPECT_FALSE(d.exists("pedigree.priors"));
  EXPECT_FALSE(d.exists("hap.foundpriors"));
}

TEST(Sim, ReadBackThroughTavrelsReaders) {
  WorkDir d("sim-readers");
  ASSERT_EQ(simulate(d, std::string(kSmall) + " --seed 21 --clones 4"), 0);
  SimDir s;
  ASSERT_NO_FATAL_FAILURE(s.load(d));
  const std::string dir = d.path().string() + "/";
  tav::Store st;
  RunInputs in;
  in.pedigree.open_or_create(dir + "pedigree.file");
  in.priors.open_text("pedigree.priors", "");
  in.list.open_or_create(dir + "hap.list");
  in.xseg.open_or_create(dir + "hap.Xseg");
  in.found.open_or_create(dir + "hap.found");
  in.filled.open_or_create(dir + "hap.filled");
  in.clonekeys.open_or_create(dir + "clone.keys");
  in.population.open_or_create(dir + "../pedigrees.txt");
  // Standard output is captured so that the readers' warnings can be searched for.
  testing::internal::CaptureStdout();
  const int32_t row = load_inputs(st, in);
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(console.find("must follow parent"), std::string::npos);
  EXPECT_EQ(console.find("not found"), std::string::npos);
  // load_inputs returns the number of pedigree rows it read.
  ASSERT_EQ(row, 3000);
  EXPECT_EQ(st.xseg, s.xseg);
  ASSERT_EQ(st.ngeno, static_cast<int32_t>(s.hap_order.size()));
  for (size_t r = 0; r < s.truth.size(); ++r) {
    const TruthRec& t = s.truth[r];
    // Store rows are 1-based and follow pedigree.file order; parent(1, …) gives the sire's row and
    // parent(2, …) the dam's, with 0 for none.
    const int32_t rw = static_cast<int32_t>(r) + 1;
    ASSERT_EQ(row_of(st, t.num), rw);
    EXPECT_EQ(st.parent(1, rw), t.rs == 0 ? 0 : row_of(st, t.rs));
    EXPECT_EQ(st.parent(2, rw), t.rd == 0 ? 0 : row_of(st, t.rd));
  }
  for (size_t g = 1; g <= s.hap_order.size(); ++g) {
    const int num = s.hap_order[g - 1];
    const int32_t rw = row_of(st, num);
    // Genotyped indices are 1-based in hap.found order.
    ASSERT_EQ(st.genoidx(rw), static_cast<int32_t>(g));
    EXPECT_EQ(st.typed[g], s.at(num).code);
    const auto& h = s.haps.at(num);
    // Segments are 0-based in hapnum but 1-based in SimDir's vectors at seg+1.
    for (int seg = 0; seg < s.segs; ++seg) {
      ASSERT_EQ(tavtest::hapnum(st, static_cast<int32_t>(g), 1, seg), h.first[static_cast<size_t>(seg)]);
      ASSERT_EQ(tavtest::hapnum(st, static_cast<int32_t>(g), 2, seg), h.second[static_cast<size_t>(seg)]);
    }
  }
  int listed = 0;
  for (const auto& l : lines_of(d.read("clone.keys"))) {
    const auto f = split(l);
    const int num = std::stoi(f[0]);
    // Finds the slot of the animal's number in the hash table; clonekey at that slot is -1 for a
    // key and the key's number for a clone.
    const int32_t slot = tav::nhash(num, tav::kHashFind, st.hashtab.data(), st.maxkey, st.nkeys);
    EXPECT_EQ(st.clonekey[static_cast<size_t>(slot)], f[1] == "1" ? -1 : s.at(num).clone);
    ++listed;
  }
  EXPECT_GT(listed, 0);
}

// The PLINK files: one .map line per allele position of every segment, the X-specific
// segments on X; one .ped line per animal of hap.found, in its order, whose allele
// pairs are the allele strings of its two haplotype numbers looked up in hap.list.
// Asking for them changes no other file.
TEST(Sim, PlinkGenotypesFromTheAlleleStrings) {
  WorkDir d("sim-plink"), plain("sim-plink-plain");
  const std::string opts = std::string(kSmall) + " --priors --seed 7";
  // The PLINK prefix sits in the parent directory, so the files are geno.map and geno.ped there.
  ASSERT_EQ(simulate(d, opts + " --plink '" + d.path().string() + "/../geno'"), 0);
  ASSERT_EQ(simulate(plain, opts), 0);
  for (const char* f : {"pedigree.file", "../pedigrees.txt", "../truth.txt", "hap.list", "hap.Xseg", "hap.found",
                        "hap.filled", "clone.keys", "pedigree.priors", "hap.listpriors", "hap.foundpriors",
                        "hap.filledpriors"}) {
    // Same seed and options, so every other file must be byte-identical with and without --plink.
    EXPECT_TRUE(d.read(f) == plain.read(f)) << f << " differs with --plink";
  }
  EXPECT_FALSE(plain.exists("../geno.ped"));
  SimDir s;
  ASSERT_NO_FATAL_FAILURE(s.load(d));

  // Segment lengths from the catalogue's allele strings.
  std::vector<size_t> seglen(static_cast<size_t>(s.segs) + 1, 0);
  // Length of each segment's allele string, with index 0 unused. If every segment had 20 alleles,
  // 66 segments would give 1320 map lines.
  for (const auto& [key, str] : s.alleles) seglen[static_cast<size_t>(key.first)] = str.size();
  size_t loci = 0;
  for (int seg = 1; seg <= s.segs; ++seg) loci += seglen[static_cast<size_t>(seg)];

  const auto map = lines_of(d.read("../geno.map"));
  ASSERT_EQ(map.size(), loci);
  std::set<std::string> ids;
  std::map<std::string, long> lastpos;
  size_t k = 0;
  for (int seg = 1; seg <= s.segs; ++seg) {
    // k runs across all map lines, and the marker ids are s<segment>_<position from 1>.
    for (size_t i = 1; i <= seglen[static_cast<size_t>(seg)]; ++i, ++k) {
      const auto f = split(map[k]);
      ASSERT_EQ(f.size(), 4u) << map[k];
      // The chromosome is X exactly for the X segments; autosomal ones must lie in 1–29.
      EXPECT_EQ(f[0] == "X", seg >= s.xseg) << map[k];
      if (f[0] != "X") {
        EXPECT_GE(std::stoi(f[0]), 1);
        EXPECT_LE(std::stoi(f[0]), 29);
      }
      EXPECT_EQ(f[1], "s" + std::to_string(seg) + "_" + std::to_string(i));
      EXPECT_TRUE(ids.insert(f[1]).second) << f[1];
      EXPECT_EQ(f[2], "0");
      const long pos = std::stol(f[3]);
      // Positions rise strictly within each chromosome; lastpos starts at 0, so the first position
      // must be positive.
      EXPECT_GT(pos, lastpos[f[0]]) << map[k];
      lastpos[f[0]] = pos;
    }
  }
  EXPECT_GT(lastpos.size(), 2u);

  const auto ped = lines_of(d.read("../geno.ped"));
  ASSERT_EQ(ped.size(), s.hap_order.size());
  bool male = false, female = false;
  for (size_t r = 0; r < ped.size(); ++r) {
    const auto f = split(ped[r]);
    // Six leading fields plus one allele pair per locus.
    ASSERT_EQ(f.size(), 6 + 2 * loci) << "line " << r + 1;
    const int num = s.hap_order[r];
    ASSERT_EQ(f[1], std::to_string(num));
    EXPECT_EQ(f[0], "0");
    EXPECT_EQ(f[2], "0");
    EXPECT_EQ(f[3], "0");
    // PLINK sex code: 2 for females, 1 otherwise.
    EXPECT_EQ(f[4], s.at(num).sex == 'F' ? "2" : "1");
    EXPECT_EQ(f[5], "-9");
    male |= s.at(num).sex == 'M';
    female |= s.at(num).sex == 'F';
    const auto& h = s.haps.at(num);
    size_t field = 6;
    // Pairs are read in segment then position order, the same order as the .map lines.
    for (int seg = 1; seg <= s.segs; ++seg) {
      const std::string& a = s.alleles.at({seg, h.first[static_cast<size_t>(seg - 1)]});
      const std::string& b = s.alleles.at({seg, h.second[static_cast<size_t>(seg - 1)]});
      for (size_t i = 0; i < a.size(); ++i, field += 2) {
        ASSERT_EQ(f[field], std::string(1, a[i])) << num << " segment " << seg << " allele " << i + 1;
        ASSERT_EQ(f[field + 1], std::string(1, b[i])) << num << " segment " << seg << " allele " << i + 1;
      }
    }
  }
  EXPECT_TRUE(male && female);

  // A .ped that cannot be written ends the run with status 4, naming the file.
  const std::string cmd = std::string("'") + TAVREL_SIM + "' --quiet --out '" + plain.path().string() + "' " +
                          kSmall + " --plink '" + plain.path().string() + "/no/such/dir/geno' 2>'" +
                          plain.path().string() + "/../err.txt'";
  const int rc = std::system(cmd.c_str());
  EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 4);
  // The message must name the .map path under the missing directory.
  EXPECT_NE(plain.read("../err.txt").find("no/such/dir/geno.map"), std::string::npos) << plain.read("../err.txt");
}

// When plink2 is on the machine: it reads the files, and its KING kinship of true
// parent-offspring pairs is near 1/4 while unrelated pairs are near 0.
TEST(Sim, PlinkFilesReadByPlink2) {
  // command -v exits non-zero when plink2 is not on the PATH.
  if (std::system("command -v plink2 >/dev/null 2>&1") != 0) GTEST_SKIP() << "plink2 is not installed";
  WorkDir d("sim-plink2");
  ASSERT_EQ(simulate(d, "--animals 1200 --genotyped 0.3 --generations 4 --autosomal 60 --xsegments 6 "
                        "--seglen 20 --seed 8 --noise 0 --plink '" + d.path().string() + "/../geno'"),
            0);
  SimDir s;
  ASSERT_NO_FATAL_FAILURE(s.load(d));
  const std::string root = d.path().string() + "/..";
  // --cow sets the cattle chromosome set; --make-king-table writes king.kin0 under the king
  // prefix.
  const std::string cmd = "plink2 --cow --pedmap '" + root + "/geno' --make-king-table --out '" + root +
                          "/king' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << d.read("../king.log");
  double po = 0, all = 0;
  int npo = 0, nall = 0;
  for (const auto& l : lines_of(d.read("../king.kin0"))) {
    if (l.empty() || l[0] == '#') continue;
    // Tab-separated, six fields, with the kinship in the last.
    const auto f = split(l, '\t');
    ASSERT_EQ(f.size(), 6u) << l;
    const int a = std::stoi(f[0]), b = std::stoi(f[1]);
    const double kin = std::stod(f[5]);
    const TruthRec& ta = s.at(a);
    const TruthRec& tb = s.at(b);
    // A pair counts as parent-offspring when either animal's true sire or dam is the other.
    if (ta.ts == b || ta.td == b || tb.ts == a || tb.td == a) {
      po += kin;
      ++npo;
    }
    all += kin;
    ++nall;
  }
  const size_t n = s.hap_order.size();
  // Every pair appears once; 360 genotyped animals give 360 × 359 / 2 = 64620 rows.
  ASSERT_EQ(static_cast<size_t>(nall), n * (n - 1) / 2);
  ASSERT_GT(npo, 20);
  // Parent-offspring kinship is expected near 0.25, so 0.18–0.32 allows for sampling spread, while
  // the mean over all pairs must stay below 0.05.
  EXPECT_GT(po / npo, 0.18);
  EXPECT_LT(po / npo, 0.32);
  EXPECT_LT(all / nall, 0.05);
}

#endif  // TAVREL_SIM
