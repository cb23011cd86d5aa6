// Input files loaded into a fresh store as the run loads them, for the unit tests
// and the fuzz targets.
#pragma once

#include <cstdint>
#include <string>

#include "input/hapinput.h"
#include "input/linking.h"
#include "input/pedigree.h"
#include "input/textfile.h"
#include "store/nhash.h"
#include "store/store.h"

namespace tavtest {

// One haplotype number (segment s 0-based) of genotyped index g, from whichever
// table holds them.
inline int32_t hapnum(const tav::Store& st, int32_t g, int pnt, int32_t s) {
  const size_t i = st.hapat(g, pnt) + static_cast<size_t>(s);
  return st.narrow ? st.hap16[i] : st.hap[i];
}

// Loads pedigree.file and pedigree.priors (open at their start): both counting
// passes, the pedigree tables sized from them, the hash table cleared, then both
// reading passes. Returns the rows read.
inline int32_t load_pedigrees(tav::Store& st, tav::TextFile& file, tav::TextFile& priors) {
  st.nfile = tav::count_pedigree(file);
  st.npriors = tav::count_pedigree(priors);
  st.nrec = st.nfile + st.npriors;
  st.maxkey = 2 * st.nrec;
  tav::create_pedigree_tables(st);
  tav::nhash(0, tav::kHashInit, st.hashtab.data(), st.maxkey, st.nkeys);
  int32_t row = 0;
  tav::read_pedigree_file(st, file, row);
  tav::read_pedigree_priors(st, priors, row);
  return row;
}

// The same from the texts of the two files.
inline int32_t load_pedigrees(tav::Store& st, const std::string& file, const std::string& priors = "") {
  tav::TextFile f, p;
  f.open_text("pedigree.file", file);
  p.open_text("pedigree.priors", priors);
  return load_pedigrees(st, f, p);
}

// The input files of a run outside priors mode, opened by the caller.
struct RunInputs {
  tav::TextFile pedigree, priors, population, list, xseg, found, filled, clonekeys;
};

// Every input phase of a run outside priors mode, in the run's order: pedigrees,
// parent links, progeny lists and population marks, haplotype list, haplotypes,
// homozygous counts, genotype-source codes and clone groups. Returns the pedigree
// rows read.
inline int32_t load_inputs(tav::Store& st, RunInputs& in) {
  const int32_t rows = load_pedigrees(st, in.pedigree, in.priors);
  tav::link_parents(st, nullptr);
  tav::build_progeny_lists(st);
  tav::mark_population(st, in.population);
  tav::read_haplist(st, in.list, in.xseg);
  tav::read_haplotypes(st, in.found, nullptr);
  tav::count_homozygosity(st);
  tav::read_filled(st, in.filled, nullptr);
  tav::read_clonekeys(st, in.clonekeys);
  return rows;
}

// The row of animal number `anim` (0 when it is not in the pedigree).
inline int32_t row_of(tav::Store& st, int32_t anim) {
  return st.slotrow[static_cast<size_t>(
      tav::nhash(anim, tav::kHashFind, st.hashtab.data(), st.maxkey, st.nkeys))];
}

}  // namespace tavtest
