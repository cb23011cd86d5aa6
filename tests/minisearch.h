// An in-memory store and one thread's search state for unit tests of the search
// steps. Animals are added in pedigree order with their parents given as rows;
// build() fills the tables as the input phases would: progeny lists, heads marked -1
// for progeny known only from ../pedigrees.txt, genotyped indexes in row order,
// homozygous counts, typed codes and clone status.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "search/state.h"
#include "store/store.h"

namespace tavtest {

struct MiniAnimal {
  char sex = 'M';
  int32_t sire = 0, dam = 0;  // rows
  std::string date = "20000101";
  std::string id;
  std::vector<int32_t> h1, h2;  // empty: no haplotypes
  int8_t typed = 1;
  // Progeny known only from ../pedigrees.txt: 0 none; 2 or 3 the animal is named
  // there as a sire or as a dam, so the heads of that kind (male or female
  // progeny) and of kind 1 are -1 where the pedigree links give none.
  int32_t outside = 0;
  // Clone status: 0 in no clone group, -1 the key animal of one, else the key
  // animal's number (an animal's number is its row here).
  int32_t clone = 0;
};

// Haplotype of `segs` numbers base*100 + s, except on segments from..to (1-based,
// inclusive) where it carries own[s].
std::vector<int32_t> mix(int32_t base, const std::vector<int32_t>& own, int32_t from, int32_t to);
// The numbers base*100 + s on segments 1..segs.
std::vector<int32_t> plain(int32_t base, int32_t segs);
// A haplotype of n segments: `first` + s on the first `shared` segments (s = 1..n),
// `other` + s on the rest.
std::vector<int32_t> carrying(int32_t n, int32_t shared, int32_t first, int32_t other);
// A haplotype of `segs` numbers: `a` on the first `k` segments, `b` on the rest.
std::vector<int32_t> hap_of(int32_t segs, int32_t k, int32_t a, int32_t b);

class MiniSearch {
 public:
  MiniSearch(int32_t nsegs, int32_t firstx) : segs(nsegs), xseg(firstx) {}
  MiniSearch(const MiniSearch&) = delete;
  MiniSearch& operator=(const MiniSearch&) = delete;

  // Adds the next row (1, 2, ...) and returns it.
  int32_t add(const MiniAnimal& an);
  int32_t add(char sex, int32_t sire, int32_t dam, const std::string& date, const std::string& id);
  MiniAnimal& animal(int32_t row) { return rows_[static_cast<size_t>(row - 1)]; }
  void haps(int32_t row, std::vector<int32_t> h1, std::vector<int32_t> h2, int8_t typed = 1);
  // Fills the store from the rows added (again after any change); priors mode lets
  // every animal see all rows.
  void build(bool priors = false);

  // Takes up `row` as the animal loop does: a fresh search state and working
  // haplotypes.
  tav::Ctx& take_up(int32_t row);
  // Takes up `row` and runs the parent checks and the maternal-grandsire check as
  // the search does before the sire and grandsire scan; the lines of the parent
  // checks are dropped, so `out` holds what the grandsire check writes and later.
  tav::Ctx& start(int32_t row);
  // Takes up `row` with dam', MGS' and MGD' formed from the recorded dam (-1 when
  // unknown) as the grandsire scan forms them: where the later steps start, before
  // a test sets what the earlier steps would have left.
  tav::Ctx& past_scan(int32_t row);
  // The dam as the dam check leaves a rejected one (dam', MGS' and MGD' follow).
  void reject_dam();
  tav::Ctx& ctx() { return *ctx_; }

  int32_t segs, xseg;  // used by the next build()
  tav::Store st;
  tav::Work w;
  tav::Anim a;
  tav::Out out;

 private:
  void relatives();

  bool priors_ = false;
  std::vector<MiniAnimal> rows_;
  std::optional<tav::Ctx> ctx_;
};

}  // namespace tavtest
