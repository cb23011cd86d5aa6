#include "repair/scan.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>


namespace trep {

namespace {

// Segments counted beyond the bound of the test: a candidate must share a number
// on this many of them at least.
constexpr int32_t kMargin = 8;

void insert(Cand (&top)[3], const Cand& c) {
  if (top[2].g != 0 && !better(c, top[2])) return;
  top[2] = c;
  if (top[1].g == 0 || better(top[2], top[1])) std::swap(top[1], top[2]);
  if (top[0].g == 0 || better(top[1], top[0])) std::swap(top[0], top[1]);
}

// One thread's scratch.
struct Scratch {
  struct Seg {
    int64_t carriers;  // of the numbers looked for
    int32_t k, x, y;   // segment and numbers (y = x: one number)
    bool operator<(const Seg& o) const { return carriers != o.carriers ? carriers < o.carriers : k < o.k; }
  };
  std::vector<Seg> segs;
  std::vector<uint16_t> hits;                     // by candidate position
  std::vector<int32_t> found;                     // positions that reached the count
  size_t nfound = 0;
  struct List {
    const int32_t* pos;  // the next carrier to count
    const int32_t* end;
  };
  std::vector<List> lists;  // the carrier lists of the animal's numbers
};

// Candidate positions counted together: the lists are walked a stretch of
// positions at a time, so that the counts written stay in the first-level cache
// (walked whole, each list runs through all of them and evicts the lines the next
// one needs).
constexpr int32_t kStretch = 8192;
// Interleaved, the lists are too many streams for the processor to foresee: each is
// fetched this many positions ahead of its walk.
constexpr int32_t kAheadList = 32;

class Scanner {
 public:
  Scanner(const Population& p, const SexSets (&sets)[2], const Calibration& cal, const ScanOptions& o,
          std::vector<Figures>& figs)
      : p_(p), st_(p.st), sets_(sets), cal_(cal), o_(o), figs_(figs) {
    build_heads(st_, p_.n, heads_);
  }

  void animal(int32_t g, Scratch& w) const {
    const int32_t r = st_.grow[static_cast<size_t>(g)];
    if (r <= 0 || r > st_.nfile) return;
    const Figures& f = figs_[static_cast<size_t>(g)];
    const bool pass[2] = {f.scored[kSire] && recorded_passes(g, r, kSire, f.rec[kSire]),
                          f.scored[kDam] && recorded_passes(g, r, kDam, f.rec[kDam])};
    for (int role = kSire; role <= kDam; ++role) {
      // A recorded parent that passes is confirmed whatever else passes: no scan.
      if (pass[role]) continue;
      const int other = 1 - role;
      scan_role(g, r, sets_[role], pass[other] ? st_.genoidx(st_.parent(other + 1, r)) : 0, w);
    }
  }

 private:
  bool recorded_passes(int32_t g, int32_t r, int role, const PairCount& pc) const {
    const int32_t pr = st_.parent(role + 1, r);
    const int32_t pg = st_.genoidx(pr);
    return cal_.passes(imputed_pair(st_, g, pg), pc.known, pc.opp) &&
           !(p_.dated(r) && p_.dated(pr) && p_.day[static_cast<size_t>(pr)] > p_.day[static_cast<size_t>(r)]);
  }

  // The first positions of the lists born at least the gap before row r (all of
  // them when r is undated: the order is then unknown).
  int32_t born_before(const SexSets& s, int32_t r) const {
    if (!p_.dated(r)) return s.size();
    const int32_t last = p_.day[static_cast<size_t>(r)] - std::max(o_.gap_days, 1);
    return static_cast<int32_t>(std::upper_bound(s.day.begin(), s.day.end(), last) - s.day.begin());
  }

  // Adds 1 for each carrier of the lists at a position below `upto`, a stretch of
  // positions at a time; those that reach `need` are noted (few: the branch is
  // nearly always foreseen). A list is read up to its first carrier from `upto` on,
  // which costs less than searching for it.
  void count_lists(int32_t upto, int32_t need, Scratch& w) const {
    uint16_t* hits = w.hits.data();
    int32_t* found = w.found.data();
    size_t nf = w.nfound;
    for (int32_t lim = 0; lim < upto;) {
      lim = std::min(upto, lim + kStretch);
      for (Scratch::List& l : w.lists) {
        const int32_t* pos = l.pos;
        for (; pos < l.end && *pos < lim; ++pos) {
          __builtin_prefetch(pos + kAheadList);
          const int32_t m = *pos;
          if (++hits[m] == need) found[nf++] = m;
        }
        l.pos = pos;
      }
    }
    w.nfound = nf;
  }

  void add_list(const SexSets& s, int32_t k, int32_t v, Scratch& w) const {
    const int64_t c = s.find(k, v);
    if (c < 0) return;
    const int32_t* pos = s.lpos.data() + s.lat[static_cast<size_t>(c)];
    w.lists.push_back({pos, s.lpos.data() + s.lat[static_cast<size_t>(c) + 1]});
    for (int32_t i = 0; i < kAheadList; i += 16) __builtin_prefetch(pos + i);
  }

  // The candidates of one sex for animal g (row r). When its other parent `op`
  // (genotyped index; 0: none) is recorded and passes, the filter looks on a
  // segment only for the number that parent does not carry: that is the one the
  // parent sought passed on. This leaves out of the filter the many relatives
  // through the other parent (its daughters, say), which share its number.
  void scan_role(int32_t g, int32_t r, const SexSets& s, int32_t op, Scratch& w) const {
    const int32_t upto = born_before(s, r);
    if (upto <= 0) return;
    w.segs.clear();
    for (int32_t k = 0; k < p_.n; ++k) {
      int32_t x = st_.hapnum(g, 1, k), y = st_.hapnum(g, 2, k);
      if (x == 0 || y == 0) continue;
      if (op > 0 && x != y) {
        if (const int32_t m = not_passed(x, y, st_.hapnum(op, 1, k), st_.hapnum(op, 2, k)); m != 0) x = y = m;
      }
      w.segs.push_back({static_cast<int64_t>(s.count(k, x)) + (y != x ? s.count(k, y) : 0), k, x, y});
    }
    const int32_t known = static_cast<int32_t>(w.segs.size());
    if (known == 0) return;
    // A candidate that passes opposes on at most `bound` segments, so it carries a
    // number of the animal on all but `bound` of any K segments. On the segments
    // whose numbers the fewest candidates carry, few others come near that.
    const int32_t bound = cal_.allowed(true, known);
    const int32_t K = std::min(known, bound + kMargin);
    std::nth_element(w.segs.begin(), w.segs.begin() + (K - 1), w.segs.end());
    const int32_t need = std::max(1, K - bound);
    if (w.hits.size() < static_cast<size_t>(s.size())) w.hits.assign(static_cast<size_t>(s.size()), 0);
    if (w.found.size() <= static_cast<size_t>(s.size())) w.found.resize(static_cast<size_t>(s.size()) + 1);
    w.nfound = 0;
    w.lists.clear();
    for (int32_t i = 0; i < K; ++i) {
      const Scratch::Seg& e = w.segs[static_cast<size_t>(i)];
      add_list(s, e.k, e.x, w);
      // A candidate carrying both numbers counts twice: a looser filter, never a
      // stricter one.
      if (e.y != e.x) add_list(s, e.k, e.y, w);
    }
    count_lists(upto, need, w);
    std::fill(w.hits.begin(), w.hits.begin() + upto, uint16_t{0});
    Figures& f = figs_[static_cast<size_t>(g)];
    // Candidates far past the bound are counted only until that is plain; the
    // best three are then counted in full for their figures.
    const int32_t cap = cal_.allowed(true, known) + static_cast<int32_t>(o_.margin * known) + 1;
    // The runs of the candidates a few ahead are fetched while one is counted.
    constexpr size_t kAhead = 8;
    const size_t nf = w.nfound;
    const SexSets::Member* mb = s.member.data();
    for (size_t i = 0; i < std::min(nf, kAhead); ++i) prefetch_pair(heads_, mb[w.found[i]].g);
    for (size_t i = 0; i < nf; ++i) {
      if (i + kAhead < nf) prefetch_pair(heads_, mb[w.found[i + kAhead]].g);
      consider(g, r, s, w.found[i], cap, f);
    }
    recount(g, f.top[s.female ? kDam : kSire]);
  }

  void recount(int32_t g, Cand (&top)[3]) const {
    bool any = false;
    for (Cand& c : top) {
      if (c.g == 0 || !c.pc.partial) continue;
      c.pc = count_pair(st_, g, c.g, p_.n);
      any = true;
    }
    if (any) std::sort(std::begin(top), std::end(top), [](const Cand& a, const Cand& b) {
      return a.g != 0 && (b.g == 0 || better(a, b));
    });
  }

  // Candidate at position pos of the sets `s` (its row, date and clone group read
  // from the sets, which are small beside the tables of all rows).
  void consider(int32_t g, int32_t r, const SexSets& s, int32_t pos, int32_t cap, Figures& f) const {
    const SexSets::Member& mb = s.member[static_cast<size_t>(pos)];
    const int32_t c = mb.g, rc = mb.row;
    if (c == g || rc >= r) return;
    Cand cand;
    const int32_t dr = p_.day[static_cast<size_t>(r)], dc = mb.day;
    if (dr < 0 || dc < 0) {
      cand.undated = true;
    } else if (dr - dc < std::max(o_.gap_days, 1)) {
      return;
    }
    if (mb.group == p_.group(g)) return;  // listed clones of the animal
    cand.g = c;
    cand.pc = count_pair(st_, heads_, g, c, p_.n, cap);
    if (clone_like(cand.pc)) return;  // the animal's own unlisted clone or twin
    insert(f.top[s.female ? kDam : kSire], cand);
  }

  const Population& p_;
  const tav::Store& st_;
  const SexSets (&sets_)[2];
  const Calibration& cal_;
  const ScanOptions& o_;
  std::vector<Figures>& figs_;
  Heads heads_;
};

}  // namespace

bool better(const Cand& a, const Cand& b) {
  const int64_t l = static_cast<int64_t>(a.pc.opp) * b.pc.known, rr = static_cast<int64_t>(b.pc.opp) * a.pc.known;
  if (a.pc.known > 0 && b.pc.known > 0 && l != rr) return l < rr;
  if ((a.pc.known > 0) != (b.pc.known > 0)) return a.pc.known > 0;
  if (a.pc.opp != b.pc.opp) return a.pc.opp < b.pc.opp;
  if (a.pc.shared != b.pc.shared) return a.pc.shared > b.pc.shared;
  return a.g < b.g;
}

bool imputed_pair(const tav::Store& st, int32_t g, int32_t c) {
  return st.typed[static_cast<size_t>(g)] == 0 || st.typed[static_cast<size_t>(c)] == 0;
}

bool may_be_parent(const Population& p, int32_t r, int32_t c, int32_t gap_days, bool& undated) {
  undated = false;
  if (c <= 0 || c >= r || c > p.st.nfile) return false;
  if (!p.dated(r) || !p.dated(c)) {
    undated = true;
    return true;
  }
  return p.day[static_cast<size_t>(r)] - p.day[static_cast<size_t>(c)] >= std::max(gap_days, 1);
}

std::vector<Observed> score_recorded(const Population& p, std::vector<Figures>& figs) {
  const tav::Store& st = p.st;
  figs.assign(static_cast<size_t>(st.ngeno) + 1, Figures{});
  auto parent_g = [&](int32_t g, int j) {
    const int32_t r = st.grow[static_cast<size_t>(g)];
    if (r <= 0 || r > st.nfile) return 0;
    const int32_t pr = st.parent(j + 1, r);
    return pr > 0 ? std::max(st.genoidx(pr), 0) : 0;
  };
#pragma omp parallel for schedule(dynamic, 256)
  for (int32_t g = 1; g <= st.ngeno; ++g) {
    for (int j = 0; j < 2; ++j) {
      const int32_t pg = parent_g(g, j);
      if (pg <= 0) continue;
      Figures& f = figs[static_cast<size_t>(g)];
      f.rec[j] = count_pair(st, g, pg, p.n);
      f.scored[j] = true;
    }
  }
  std::vector<Observed> obs;
  for (int32_t g = 1; g <= st.ngeno; ++g) {
    for (int j = 0; j < 2; ++j) {
      const Figures& f = figs[static_cast<size_t>(g)];
      if (f.scored[j]) obs.push_back({f.rec[j].opp, f.rec[j].known, imputed_pair(st, g, parent_g(g, j))});
    }
  }
  return obs;
}

void scan_candidates(const Population& p, const SexSets (&sets)[2], const Calibration& cal, const ScanOptions& o,
                     std::vector<Figures>& figs) {
  const int32_t ng = p.st.ngeno;
  Scanner scan(p, sets, cal, o, figs);
  // Animals in the order of their recorded sire (then dam): paternal sibs follow one
  // another and mostly meet the same candidates, whose runs are then still in the
  // cache. Each animal's figures are its own, whatever the order.
  std::vector<int32_t> order;
  order.reserve(static_cast<size_t>(ng));
  for (int32_t g = 1; g <= ng; ++g) order.push_back(g);
  const tav::Store& st = p.st;
  auto key = [&](int32_t g) {
    const int32_t r = st.grow[static_cast<size_t>(g)];
    return r > 0 && r <= st.nfile ? std::make_pair(st.parent(1, r), st.parent(2, r)) : std::make_pair(0, 0);
  };
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return key(a) < key(b); });
  std::atomic<int32_t> done{0};
  const auto start = std::chrono::steady_clock::now();
#pragma omp parallel
  {
    Scratch w;
    auto last = start;
#pragma omp for schedule(dynamic, 64)
    for (int32_t i = 0; i < ng; ++i) {
      scan.animal(order[static_cast<size_t>(i)], w);
      const int32_t d = done.fetch_add(1, std::memory_order_relaxed) + 1;
      if (o.progress && omp_get_thread_num() == 0 && (d & 255) == 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now - last > std::chrono::milliseconds(500)) {
          last = now;
          std::fprintf(stderr, "\r strict test: %d of %d animals", d, ng);
        }
      }
    }
  }
  if (o.progress) std::fprintf(stderr, "\r strict test: %d of %d animals\n", ng, ng);
}

}  // namespace trep
