/*
 * Loads the haplotypes of the genotyped animals into one flat array reached through truth indices,
 * and scores how well a recorded parent's haplotypes cover an animal's. read_genomes reads the
 * first X-specific segment, decides from pedigree.priors whether this is a rerun, then passes
 * hap.found and, in a rerun, hap.foundpriors through haplotype_lines. That function's callback
 * pairs the two lines of each animal and appends them. check reads only the filled Genomes, so it
 * can be used only after a successful read_genomes.
 */
#include "eval/genomes.h"

#include <charconv>
#include <fstream>

namespace teval {

namespace {

// Numbers of a free-form line (blanks, tabs or commas between them).
bool numbers(const std::string& line, std::vector<int32_t>& v) {
  // An empty or all-separator line yields true with no numbers. A token that is not an integer, or
  // an integer followed directly by another character (such as 12a or 1.5), makes the whole line
  // fail.
  v.clear();
  const char* p = line.data();
  const char* e = p + line.size();
  while (p < e) {
    while (p < e && (*p == ' ' || *p == '\t' || *p == ',' || *p == '\r')) ++p;
    if (p == e) break;
    int32_t x = 0;
    auto r = std::from_chars(p, e, x);
    if (r.ec != std::errc()) return false;
    v.push_back(x);
    p = r.ptr;
    if (p < e && *p != ' ' && *p != '\t' && *p != ',' && *p != '\r') return false;
  }
  return true;
}

// Walks the haplotype lines of a hap.found-style file: selector, title, lines up to
// and including the first of the selector's block, then the animals' lines.
template <class Visit>
bool haplotype_lines(const std::string& path, bool must_exist, std::string& err, Visit visit) {
  std::ifstream in(path);
  if (!in) {
    if (!must_exist) return true;
    err = "cannot read " + path;
    return false;
  }
  std::string line;
  std::vector<int32_t> v;
  long lineno = 0;
  int32_t selector = 0;
  bool started = false;
  while (std::getline(in, line)) {
    ++lineno;
    // Only the title line may hold text; every other line, including the lines before the
    // selector's block, must parse as numbers.
    if (!numbers(line, v) && lineno != 2) {
      err = path + " line " + std::to_string(lineno) + ": not a line of numbers";
      return false;
    }
    if (lineno == 1) {
      selector = v.empty() ? 0 : v[0];
      continue;
    }
    if (lineno == 2) continue;
    // Lines are passed over until one whose third number equals the selector. That line is passed
    // over too, and every later line goes to visit.
    if (!started) {
      started = v.size() >= 3 && v[2] == selector;
      continue;
    }
    // A haplotype line holds the animal, the haplotype number, a third number, the segment count n
    // and then n numbers, so its length must be n + 4. For example, 4 segments need 8 numbers.
    if (v.size() < 4 || v[3] != static_cast<int32_t>(v.size()) - 4) {
      err = path + " line " + std::to_string(lineno) + ": not a haplotype line";
      return false;
    }
    if (!visit(v, lineno)) return false;
  }
  return true;
}

}  // namespace

float Genomes::check(int32_t animal, int32_t parent) const {
  if (!has(animal) || !has(parent)) return -1.0f;
  const int32_t ga = gidx[static_cast<size_t>(animal)], gp = gidx[static_cast<size_t>(parent)];
  const int32_t* a1 = hap.data() + static_cast<size_t>(ga) * 2 * static_cast<size_t>(segs);
  const int32_t* a2 = a1 + segs;
  const int32_t* p1 = hap.data() + static_cast<size_t>(gp) * 2 * static_cast<size_t>(segs);
  const int32_t* p2 = p1 + segs;
  int32_t count = 0;
  for (int32_t s = 0; s < xseg - 1 && s < segs; ++s) {
    const bool m2 = a2[s] != 0 && (a2[s] == p1[s] || a2[s] == p2[s]);
    const bool m1 = a1[s] != 0 && (a1[s] == p1[s] || a1[s] == p2[s]);
    count += (m1 || m2) ? 1 : 0;
  }
  // The denominator adds the animal's homozygous segments, counted over all segments including X,
  // to the autosomal count. With xseg = 11, 2 homozygous and 9 shared segments, the result is 100
  // x 9 / 12 = 75. A zero denominator gives 0.
  const float base = static_cast<float>(nhomo[static_cast<size_t>(ga)] + xseg - 1);
  return base > 0.0f ? 100.0f * static_cast<float>(count) / base : 0.0f;
}

bool read_genomes(const std::string& dir, const Truth& t, Genomes& g, std::string& err) {
  {
    std::ifstream in(dir + "/hap.Xseg");
    std::string l1, l2;
    std::vector<int32_t> v;
    if (!in || !std::getline(in, l1) || !std::getline(in, l2) || !numbers(l2, v) || v.empty()) {
      err = "cannot read the first X-specific segment from " + dir + "/hap.Xseg";
      return false;
    }
    g.xseg = v[0];
  }
  g.gidx.assign(t.a.size(), -1);
  g.searched.assign(t.a.size(), 0);
  // A rerun (pedigree.priors holds a record) searches only the animals that are new in
  // hap.found; the earlier run's haplotypes still serve as parents'.
  std::ifstream priors(dir + "/pedigree.priors");
  std::string any;
  bool rerun = false;
  while (priors && std::getline(priors, any)) rerun = rerun || any.find_first_not_of(" \t\r,") != std::string::npos;
  auto load = [&](const std::string& path, bool earlier) {
    int32_t pending = -1;
    bool keep = false;
    const bool ok = haplotype_lines(path, !earlier, err, [&](const std::vector<int32_t>& v, long lineno) {
      const int32_t x = t.find(v[0]);
      const int32_t n = v[3];
      if (x < 0) {
        err = path + " line " + std::to_string(lineno) + ": animal " + std::to_string(v[0]) + " is not in the truth file";
        return false;
      }
      if (g.segs == 0) g.segs = n;
      // Lines must alternate. With nothing pending, only haplotype 1 is accepted, and the
      // following haplotype 2 must name the same animal.
      const bool paired = pending < 0 ? v[1] == 1 : (v[1] == 2 && pending == x);
      if (n != g.segs || !paired) {
        err = path + " line " + std::to_string(lineno) + ": haplotype lines must come in pairs of " +
              std::to_string(g.segs) + " segments";
        return false;
      }
      if (v[1] == 1) {
        pending = x;
        // hap.found is read first, so an animal that is also listed in hap.foundpriors is marked
        // as not searched even though hap.found already loaded it.
        if (earlier) g.searched[static_cast<size_t>(x)] = 0;
        // An animal that already has a genotyped index keeps its first listing's haplotypes, and
        // this pair is skipped.
        keep = g.gidx[static_cast<size_t>(x)] < 0;
        if (!keep) return true;
        g.gidx[static_cast<size_t>(x)] = static_cast<int32_t>(g.nhomo.size());
        g.searched[static_cast<size_t>(x)] = earlier ? 0 : 1;
        g.nhomo.push_back(0);
        g.hap.insert(g.hap.end(), v.begin() + 4, v.end());
        return true;
      }
      pending = -1;
      if (!keep) return true;
      // keep is true only if haplotype 1 was just appended, so the last segs numbers belong to
      // that haplotype. A segment is homozygous when both haplotypes hold the same number.
      const size_t base = g.hap.size() - static_cast<size_t>(g.segs);
      g.hap.insert(g.hap.end(), v.begin() + 4, v.end());
      int32_t homo = 0;
      for (int32_t s = 0; s < g.segs; ++s) homo += g.hap[base + static_cast<size_t>(s)] == v[4 + static_cast<size_t>(s)];
      g.nhomo.back() = homo;
      return true;
    });
    if (ok && pending >= 0) {
      err = path + ": the last animal has one haplotype line";
      return false;
    }
    return ok;
  };
  // hap.found must exist and is read first; hap.foundpriors is read only in a rerun and may be
  // absent.
  return load(dir + "/hap.found", false) && (!rerun || load(dir + "/hap.foundpriors", true));
}

}  // namespace teval
