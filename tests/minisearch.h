// An in-memory store and one thread's search state for unit tests of the search
// steps: animals are given by row with their parents as rows, and the parent checks
// are run as the search does before the sire and grandsire scan.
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
  int32_t progeny = 0;  // lastprog(1): 0 = as the pedigree links give, else this value
};

// Haplotype of `segs` numbers base*100 + s, except on segments from..to (1-based,
// inclusive) where it carries own[s].
std::vector<int32_t> mix(int32_t base, const std::vector<int32_t>& own, int32_t from, int32_t to);
// The numbers base*100 + s on segments 1..segs.
std::vector<int32_t> plain(int32_t base, int32_t segs);

class MiniSearch {
 public:
  MiniSearch(int32_t segs, int32_t xseg) : segs_(segs), xseg_(xseg) {}

  // Adds the next row (1, 2, ...) and returns it.
  int32_t add(const MiniAnimal& an);
  MiniAnimal& animal(int32_t row) { return rows_[static_cast<size_t>(row - 1)]; }
  // Fills the store from the rows added.
  void build(bool priors = false);
  // Takes up `row` as the animal loop does and runs the parent checks and the
  // maternal-grandsire check; returns the context for the next step.
  tav::Ctx& start(int32_t row);

  tav::Store st;
  tav::Work w;
  tav::Anim a;
  tav::Out out;

 private:
  int32_t segs_, xseg_;
  bool priors_ = false;
  std::vector<MiniAnimal> rows_;
  std::optional<tav::Ctx> ctx_;
};

}  // namespace tavtest
