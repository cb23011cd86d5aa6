/*
 * Loads a tavrel working directory with tavrel's own readers and derives the repair's side tables.
 * load_population runs read_all with standard output sent to standard error. It then sets p.n,
 * fills num from the hash table's slots, and fills day from each row's birth date. read_all reads
 * pedigree.file and then pedigree.priors into one store, numbering the priors rows after nfile,
 * and records the parents as read. It then links them and reads the haplotype files, using the
 * priors variants when pedigree.priors holds records.
 */
#include "repair/population.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>

#include "base/fail.h"
#include "input/hapinput.h"
#include "input/linking.h"
#include "input/pedigree.h"
#include "input/textfile.h"
#include "store/nhash.h"

namespace trep {

namespace {

bool exists(const std::string& path) {
  struct stat sb {};
  return ::stat(path.c_str(), &sb) == 0;
}

// Standard output goes to standard error while the readers run, so that their
// console lines and messages stay off the summary.
class ReadersToStderr {
 public:
  // stdout is flushed before descriptor 1 is redirected, so text already buffered reaches the real
  // output. The destructor flushes again and restores descriptor 1 from saved_ when dup succeeded.
  ReadersToStderr() {
    std::fflush(stdout);
    saved_ = ::dup(1);
    ::dup2(2, 1);
  }
  ~ReadersToStderr() {
    std::fflush(stdout);
    if (saved_ >= 0) {
      ::dup2(saved_, 1);
      ::close(saved_);
    }
  }
  // Copying is disabled so that the saved descriptor is restored and closed only once.
  ReadersToStderr(const ReadersToStderr&) = delete;
  ReadersToStderr& operator=(const ReadersToStderr&) = delete;

 private:
  int saved_ = -1;
};

void read_all(Population& p, const std::string& dir) {
  using namespace tav;
  // An empty directory or "." uses bare file names; any other directory gets a slash appended.
  const std::string d = dir.empty() || dir == "." ? "" : dir + "/";
  // fail ends the process with the given status and message when the population file beside the
  // working directory is absent.
  if (!exists(d + "../pedigrees.txt")) fail(30, " File ../pedigrees.txt is missing");
  TextFile ped, pri, pop, list, xseg, found, filled, clones, listp, foundp, filledp;
  ped.open_or_create(d + "pedigree.file");
  pri.open_or_create(d + "pedigree.priors");
  clones.open_or_create(d + "clone.keys");
  pop.open_or_create(d + "../pedigrees.txt");
  list.open_or_create(d + "hap.list");
  found.open_or_create(d + "hap.found");
  filled.open_or_create(d + "hap.filled");
  xseg.open_or_create(d + "hap.Xseg");
  Store& st = p.st;
  st.nfile = count_pedigree(ped);
  st.npriors = count_pedigree(pri);
  p.priors = st.npriors >= 1;
  // The priors variants of the haplotype files are opened only when pedigree.priors holds records.
  if (p.priors) {
    listp.open_or_create(d + "hap.listpriors");
    foundp.open_or_create(d + "hap.foundpriors");
    filledp.open_or_create(d + "hap.filledpriors");
  }
  // Written as nfile > kMaxRows - npriors rather than as a sum, so the check itself cannot
  // overflow.
  if (st.nfile > kMaxRows - st.npriors) fail(kExitInput, " tavrel-repair: the pedigree files hold too many records");
  st.nrec = st.nfile + st.npriors;
  st.maxkey = 2 * st.nrec;
  create_pedigree_tables(st);
  nhash(0, kHashInit, st.hashtab.data(), st.maxkey, st.nkeys);
  // One row counter is shared by both readers, so priors rows continue numbering after the last
  // pedigree.file row.
  int32_t row = 0;
  read_pedigree_file(st, ped, row);
  read_pedigree_priors(st, pri, row);
  // Copied before link_parents runs, so recnum keeps the parent numbers exactly as read for rows
  // 1..nfile, with row 0 left at 0.
  for (int j = 0; j < 2; ++j) {
    p.recnum[j].assign(static_cast<size_t>(st.nfile) + 1, 0);
    for (int32_t r = 1; r <= st.nfile; ++r) p.recnum[j][static_cast<size_t>(r)] = st.parent(j + 1, r);
  }
  link_parents(st, nullptr);
  build_progeny_lists(st);
  mark_population(st, pop);
  read_haplist(st, p.priors ? listp : list, xseg);
  read_haplotypes(st, found, p.priors ? &foundp : nullptr);
  count_homozygosity(st);
  read_filled(st, filled, p.priors ? &filledp : nullptr);
  read_clonekeys(st, clones);
}

}  // namespace

// Numbers of 0 or below give row 0. nhash runs in find mode on a local copy of nkeys, and the slot
// it returns is mapped to its row through slotrow.
int32_t Population::row_of(int32_t number) const {
  if (number <= 0) return 0;
  int32_t nkeys = st.nkeys;
  const int32_t slot = tav::nhash(number, tav::kHashFind, const_cast<int32_t*>(st.hashtab.data()), st.maxkey, nkeys);
  return st.slotrow[static_cast<size_t>(slot)];
}

int32_t Population::group(int32_t g) const {
  const int32_t k = st.gclone[static_cast<size_t>(g)];
  return k > 0 ? k : st.ganim[static_cast<size_t>(g)];
}

int32_t day_number(const char* d) {
  int v[8];
  // Any non-digit character counts as 0.
  for (int i = 0; i < 8; ++i) v[i] = d[i] >= '0' && d[i] <= '9' ? d[i] - '0' : 0;
  const int32_t y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
  const int32_t m = v[4] * 10 + v[5], dd = v[6] * 10 + v[7];
  // A year of 0 means undated and gives -1, which dated() tests for.
  if (y == 0) return -1;
  // An impossible month or day falls back to y*372 + m*31 + dd. For example, 20230000 gives
  // 2023*372 = 752556.
  if (m < 1 || m > 12 || dd < 1 || dd > 31) return y * 372 + m * 31 + dd;
  // Days from a civil date (proleptic Gregorian), shifted to stay positive.
  const int32_t yy = m <= 2 ? y - 1 : y;
  const int32_t era = yy / 400;
  const int32_t yoe = yy - era * 400;
  const int32_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + dd - 1;
  const int32_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 20000301: yy=2000, era=5, yoe=0, doy=0, doe=0, giving 5*146097 + 1 = 730486. The added 1
  // keeps dated results positive.
  return era * 146097 + doe + 1;
}

void load_population(const std::string& dir, Population& p) {
  {
    ReadersToStderr quiet;
    read_all(p, dir);
  }
  tav::Store& st = p.st;
  // p.n is xseg - 1, limited to listsegs and never below 0. For example, xseg 601 with listsegs
  // 700 gives 600.
  p.n = std::max(0, std::min(st.xseg - 1, st.listsegs));
  p.num.assign(static_cast<size_t>(st.nrec) + 1, 0);
  // Each occupied hash slot holds an animal number in hashtab and its row in slotrow. Walking the
  // slots fills num, and row 0 stays 0.
  for (int32_t slot = 1; slot <= st.maxkey; ++slot) {
    const int32_t r = st.slotrow[static_cast<size_t>(slot)];
    if (r > 0) p.num[static_cast<size_t>(r)] = st.hashtab[static_cast<size_t>(slot)];
  }
  p.day.assign(static_cast<size_t>(st.nrec) + 1, -1);
  for (int32_t r = 1; r <= st.nrec; ++r) p.day[static_cast<size_t>(r)] = day_number(st.birth_ptr(r));
}

std::unordered_map<int32_t, std::string> read_ids(const std::string& path) {
  std::unordered_map<int32_t, std::string> ids;
  std::ifstream in(path);
  std::string line;
  // A missing file, or one without even a header line, gives an empty map. The first line is the
  // header and is skipped.
  if (!in || !std::getline(in, line)) return ids;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t t1 = line.find('\t');
    const size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
    // Lines with fewer than two tabs are skipped. The identifier kept is all the text after the
    // second tab.
    if (t2 == std::string::npos) continue;
    int32_t num = 0;
    // sscanf reads the leading number. A repeated number keeps the identifier from its last line.
    if (std::sscanf(line.c_str(), "%d", &num) != 1 || num <= 0) continue;
    ids[num] = line.substr(t2 + 1);
  }
  return ids;
}

}  // namespace trep
