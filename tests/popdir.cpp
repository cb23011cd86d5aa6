/*
 * Writes a Pop as the input files of an end-to-end working directory, with the population pedigree
 * written to the parent directory. Every animal gets a pedigree.file line. Only animals with
 * haplotypes get hap.found and hap.filled lines.
 */
#include "popdir.h"

#include <cstdio>

namespace tavtest {

void Pop::write(const WorkDir& d) const {
  std::string ped, found = "1\ntitle line\n0 0 1 0\n", filled = "title\ntitle\n", keys;
  for (const auto& a : animals) {
    ped += std::string(1, a.sex) + " " + std::to_string(a.num) + " " + std::to_string(a.sire) + " " +
           std::to_string(a.dam) + " " + a.date + " '" + a.id + "'\n";
    if (a.h1.empty()) continue;
    for (int pnt = 1; pnt <= 2; ++pnt) {
      const auto& h = pnt == 1 ? a.h1 : a.h2;
      // Each line holds the animal, the haplotype (1 or 2), a 1 and the segment count, then the
      // numbers.
      found += std::to_string(a.num) + " " + std::to_string(pnt) + " 1 " + std::to_string(h.size());
      for (int v : h) found += " " + std::to_string(v);
      found += "\n";
    }
    filled += std::to_string(a.num) + " " + std::to_string(a.typed) + " 0 1 2\n";
  }
  std::string list = "1\ntitle\n";
  for (int s = 1; s <= segs; ++s) {
    char buf[128];
    // One fixed-width catalogue line per segment, in which only the segment number s and s * 1000
    // vary.
    std::snprintf(buf, sizeof buf, "%10s%10s%10d%3d%3d%7d%8d%6d %s\n", "50000", "100000", 1, 1, 1,
                  s, s * 1000, 1, "1");
    list += buf;
  }
  for (const auto& [anim, code] : clones) keys += std::to_string(anim) + " " + std::to_string(code) + "\n";
  d.write("pedigree.file", ped);
  d.write("hap.found", found);
  d.write("hap.filled", filled);
  d.write("hap.list", list);
  d.write("hap.Xseg", "first X-specific segment\n" + std::to_string(xseg) + "\n");
  d.write("clone.keys", keys);
  d.write("../pedigrees.txt", population);
}

}  // namespace tavtest
