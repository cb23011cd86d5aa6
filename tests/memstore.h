// An in-memory store for tests of the search steps: a pedigree read from text,
// linked, with progeny lists, and haplotypes set directly (no haplotype files).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "input/linking.h"
#include "input/pedigree.h"
#include "search/state.h"
#include "search/steps.h"
#include "store/nhash.h"

namespace tavtest {

struct MemGeno {
  int anim = 0;
  std::vector<int> h1, h2;  // one number per segment 1..segs
  int typed = 1;
  int clone = 0;  // clone status (0 = not listed in clone.keys)
};

struct MemStore {
  tav::Store st;

  // Loads, links and lists the pedigree (records as in pedigree.file).
  explicit MemStore(const std::string& ped) {
    tav::TextFile f, p;
    f.open_text("pedigree.file", ped);
    p.open_text("pedigree.priors", "");
    st.nfile = tav::count_pedigree(f);
    st.nrec = st.nfile;
    st.maxkey = 2 * st.nrec;
    tav::create_pedigree_tables(st);
    tav::nhash(0, tav::kHashInit, st.hashtab.data(), st.maxkey, st.nkeys);
    int32_t row = 0;
    tav::read_pedigree_file(st, f, row);
    tav::read_pedigree_priors(st, p, row);
    tav::link_parents(st, nullptr);
    tav::build_progeny_lists(st);
  }

  int32_t row(int anim) {
    return st.slotrow[static_cast<size_t>(
        tav::nhash(anim, tav::kHashFind, st.hashtab.data(), st.maxkey, st.nkeys))];
  }

  // Genotyped index g = position in `gs` + 1; nhomo counted over all segments.
  void set_haps(int segs, int xseg, const std::vector<MemGeno>& gs) {
    st.segs = segs;
    st.hapstride = std::max(segs, 1);
    st.xseg = xseg;
    st.ngeno = static_cast<int32_t>(gs.size());
    st.gcap = st.ngeno;
    const size_t n = gs.size() + 1;
    st.ganim.assign(n, 0);
    st.grow.assign(n, 0);
    st.nhomo.assign(n, 0);
    st.typed.assign(n, 0);
    st.gclone.assign(n, 0);
    st.hap.assign(n * 2 * static_cast<size_t>(st.hapstride), 0);
    for (size_t i = 0; i < gs.size(); ++i) {
      const int32_t g = static_cast<int32_t>(i + 1);
      const MemGeno& m = gs[i];
      const int32_t r = row(m.anim);
      st.gidx[static_cast<size_t>(r + 1)] = g;
      st.ganim[i + 1] = m.anim;
      st.grow[i + 1] = r;
      st.typed[i + 1] = static_cast<int8_t>(m.typed);
      st.gclone[i + 1] = m.clone;
      for (int s = 0; s < segs; ++s) {
        st.hapline_mut(g, 1)[s] = m.h1[static_cast<size_t>(s)];
        st.hapline_mut(g, 2)[s] = m.h2[static_cast<size_t>(s)];
        st.nhomo[i + 1] += m.h1[static_cast<size_t>(s)] == m.h2[static_cast<size_t>(s)];
      }
    }
  }
};

// A haplotype of `segs` numbers: `a` on the first `k` segments, `b` on the rest.
inline std::vector<int> hap_of(int segs, int k, int a, int b) {
  std::vector<int> v(static_cast<size_t>(segs), b);
  std::fill_n(v.begin(), std::min(k, segs), a);
  return v;
}

// Per-thread state for running steps by hand, set up as the loop takes up gi.
struct Runner {
  const tav::Store& st;
  tav::Work w;
  tav::Anim a;
  tav::Out out;
  int32_t n;

  explicit Runner(const tav::Store& s) : st(s), n(std::max(s.xseg - 1, 0)) {
    w.create(std::max({s.segs, n, 1}));
  }
  tav::Ctx ctx() { return tav::Ctx{st, w, a, out, n, false}; }
  // Takes up gi as the loop does: a fresh search state and working haplotypes.
  tav::Ctx take_up(int32_t gi) {
    const int32_t r = st.grow[static_cast<size_t>(gi)];
    a = tav::Anim{};
    a.gi = gi;
    a.row = r;
    a.maxsearch = r - 1;
    a.sexlist = st.female(r) ? 2 : 1;
    a.dam = st.dam(r);
    a.sire = st.sire(r);
    a.matchbase = static_cast<float>(st.nhomo[static_cast<size_t>(gi)] + st.xseg - 1);
    const char* code = a.dam <= 0                                                ? " 0"
                       : st.genoidx(a.dam) <= 0                                  ? " P"
                       : st.typed[static_cast<size_t>(st.genoidx(a.dam))] > 0 ? " G"
                                                                                 : " I";
    a.damcode[0] = code[0];
    a.damcode[1] = code[1];
    std::copy_n(st.hapline(gi, 1), n, w.w1());
    std::copy_n(st.hapline(gi, 2), n, w.w2());
    out.clear();
    return ctx();
  }
  // Runs the whole per-animal pipeline for gi.
  bool search(int32_t gi) {
    tav::Ctx c = ctx();
    out.clear();
    return tav::search_animal(c, gi);
  }
};

}  // namespace tavtest
