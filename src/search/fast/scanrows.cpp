#include "search/fast/scanrows.h"

#include <algorithm>
#include <exception>

#include "store/progeny.h"
#include "search/fast/kernels.h"

namespace tav {

namespace {

bool male_row(const Store& st, int32_t k) { return st.sex(k) == 'M' && st.lastp(1, k) != 0; }

bool female_row(const Store& st, int32_t k) { return st.sex(k) == 'F' && st.genoidx(st.sire(k)) == 0; }

}  // namespace

ScanRow scan_row(const Store& st, int32_t k) {
  return {st.birthkey[static_cast<size_t>(k)], k, st.genoidx(k), st.sire(k), st.dam(k)};
}

namespace {

// For every parent p with want(p): the members of p's progeny list of kind `kind`
// as a walk meets them, keeping those with keep(p, k).
template <class Want, class Keep>
void build_walks(const Store& st, Walks& w, int kind, Want want, Keep keep, size_t most) {
  w.at.assign(static_cast<size_t>(st.nrec) + 2, 0);
  w.rows.clear();
  w.rows.reserve(most);
  for (int32_t p = 0; p <= st.nrec; ++p) {
    w.at[static_cast<size_t>(p)] = static_cast<int32_t>(w.rows.size());
    if (p == 0 || !want(p)) continue;
    walk_progeny(st, p, kind, [&](int32_t k) {
      if (keep(p, k)) w.rows.push_back(scan_row(st, k));
      return true;
    });
  }
  w.at[static_cast<size_t>(st.nrec) + 1] = static_cast<int32_t>(w.rows.size());
}

template <class T>
void homo_blocks(const T* a, const T* b, int32_t n, int32_t* out) {
  const int32_t blocks = (n + kBoundBlock - 1) / kBoundBlock;
  out[blocks] = 0;
  for (int32_t k = blocks - 1; k >= 0; --k) {
    const int32_t from = k * kBoundBlock;
    out[k] = out[k + 1] + same_in_runs(a + from, b + from, std::min(kBoundBlock, n - from));
  }
}

void count_homo(const Store& st, Table<int32_t>& homo, int32_t& stride) {
  const int32_t n = std::max(st.xseg - 1, 0);
  stride = (n + kBoundBlock - 1) / kBoundBlock + 1;
  // Every index a table holds: the animal of an unpaired last haplotype line has an
  // index beyond ngeno and is still a candidate.
  homo.assign((static_cast<size_t>(st.gcap) + 1) * static_cast<size_t>(stride), 0);
  for (int32_t gi = 1; gi <= st.gcap; ++gi) {
    int32_t* out = homo.data() + static_cast<size_t>(gi) * static_cast<size_t>(stride);
    if (st.narrow) {
      homo_blocks(st.runs<int16_t>(gi, 1), st.runs<int16_t>(gi, 2), n, out);
    } else {
      homo_blocks(st.runs<int32_t>(gi, 1), st.runs<int32_t>(gi, 2), n, out);
    }
  }
}

// The daughter walks of every parent.
void build_daughter_walks(const Store& st, ScanRows& rows) {
  auto genotyped = [&st](int32_t, int32_t k) { return st.genoidx(k) != 0; };
  // A genotyped row is a daughter in at most two walks: her sire's and her dam's.
  build_walks(st, rows.daughters, 3, [](int32_t) { return true; }, genotyped, 2 * static_cast<size_t>(st.gcap));
}

// Rows that are the sire of a genotyped animal.
std::vector<char> sires_of_genotyped(const Store& st) {
  std::vector<char> sire(static_cast<size_t>(st.nrec) + 1, 0);
  for (int32_t gi = 1; gi <= st.ngeno; ++gi) {
    const int32_t r = st.grow[static_cast<size_t>(gi)];
    if (r > 0 && st.sire(r) > 0) sire[static_cast<size_t>(st.sire(r))] = 1;
  }
  return sire;
}

// The sire-side sib walks of one sex class (kind 2 male, 3 female) of the sires of
// genotyped animals.
void build_sib_walks(const Store& st, const std::vector<char>& sire, int kind, ScanRows& rows) {
  build_walks(
      st, rows.sibs[kind - 2], kind, [&sire](int32_t p) { return sire[static_cast<size_t>(p)] != 0; },
      [&st](int32_t p, int32_t k) { return st.genoidx(k) != 0 && st.sire(k) == p; }, static_cast<size_t>(st.gcap));
}

}  // namespace

namespace {

void female_floors(const Store& st, ScanRows& rows, DamNeed need) {
  rows.female_floor.clear();
  if (need == nullptr || !rows.female_sets.built()) return;
  const size_t nf = rows.females.size();
  rows.female_floor.assign((nf + kBlockCands - 1) / kBlockCands, INT32_MAX);
  for (size_t f = 0; f < nf; ++f) {
    const int32_t gi = rows.females[f].gi;
    int32_t& fl = rows.female_floor[f / kBlockCands];
    fl = std::min(fl, need(st, gi) - 2 * rows.homo_of(gi)[0]);
  }
}

}  // namespace

void build_scan_rows(const Store& st, ScanRows& rows, DamNeed need) {
  rows.males.clear();
  rows.females.clear();
  for (int32_t k = 1; k <= st.nrec; ++k) {
    if (st.genoidx(k) <= 0) continue;
    if (male_row(st, k)) rows.males.push_back(scan_row(st, k));
    if (female_row(st, k)) rows.females.push_back(scan_row(st, k));
  }

  // The two kinds of sets, the homozygous counts and the three kinds of walks are
  // built side by side when the run has threads for it, the longest first (the
  // female sets, usually); a failure inside a thread is handed on to the caller.
  const std::vector<char> sire = sires_of_genotyped(st);
  std::exception_ptr fault[6];
  auto guarded = [&fault](int i, auto&& build) {
    try {
      build();
    } catch (...) {
      fault[i] = std::current_exception();
    }
  };
#pragma omp parallel sections
  {
#pragma omp section
    guarded(0, [&] {
      build_female_sets(st, rows.females.data(), static_cast<int32_t>(rows.females.size()), rows.female_sets);
    });
#pragma omp section
    guarded(1, [&] {
      build_male_sets(st, rows.males.data(), static_cast<int32_t>(rows.males.size()), rows.male_sets);
    });
#pragma omp section
    guarded(2, [&] { count_homo(st, rows.homo, rows.homo_stride); });
#pragma omp section
    guarded(3, [&] { build_daughter_walks(st, rows); });
#pragma omp section
    guarded(4, [&] { build_sib_walks(st, sire, 3, rows); });
#pragma omp section
    guarded(5, [&] { build_sib_walks(st, sire, 2, rows); });
  }
  for (const std::exception_ptr& f : fault) {
    if (f) std::rethrow_exception(f);
  }
  female_floors(st, rows, need);
  build_sketches(st, rows, need);
}

}  // namespace tav
