// Writes a small working directory for end-to-end runs from a list of animals:
// pedigree.file, hap.list (one catalogue line per segment), hap.Xseg, hap.found
// (two lines per genotyped animal), hap.filled and clone.keys.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "e2e.h"

namespace tavtest {

struct PopAnimal {
  char sex = 'M';
  int num = 0, sire = 0, dam = 0;
  std::string date = "20000101";
  std::string id;
  std::vector<int> h1, h2;  // empty: not genotyped
  int typed = 1;            // genotype-source code written to hap.filled
};

struct Pop {
  std::vector<PopAnimal> animals;  // in pedigree order
  int segs = 0;                    // segments per haplotype line
  int xseg = 0;                    // first X-specific segment
  std::vector<std::pair<int, int>> clones;  // clone.keys lines (animal, code)
  std::string population;          // ../pedigrees.txt

  PopAnimal& add(char sex, int num, int sire, int dam, const std::string& date,
                 const std::string& id) {
    animals.push_back({sex, num, sire, dam, date, id, {}, {}, 1});
    return animals.back();
  }
  void write(const WorkDir& d) const;
};

}  // namespace tavtest
