// A store built by hand for in-memory tests of the search steps. Rows are added in
// pedigree order with their parents given as rows; build() fills the tables as the
// input phases would: genotyped indexes in row order, homozygous counts, typed codes,
// clone status, progeny lists (and heads marked -1 for progeny known only from the
// population pedigree).
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "input/linking.h"
#include "search/state.h"
#include "store/store.h"

namespace tavtest {

struct HandRow {
  char sex = 'M';
  int32_t sire = 0, dam = 0;
  std::string date, id;
  std::vector<int32_t> h1, h2;  // empty: no haplotypes
  int8_t typed = 1;
  int32_t clone = 0;    // clone status of the animal (0 = in no clone group)
  int outside = 0;      // 2 or 3: has male or female progeny only in ../pedigrees.txt
};

class HandStore {
 public:
  tav::Store st;

  int32_t add(char sex, int32_t sire, int32_t dam, const std::string& date, const std::string& id) {
    HandRow r;
    r.sex = sex;
    r.sire = sire;
    r.dam = dam;
    r.date = date;
    r.id = id;
    rows_.push_back(r);
    return static_cast<int32_t>(rows_.size());
  }
  HandRow& row(int32_t r) { return rows_[static_cast<size_t>(r - 1)]; }
  void haps(int32_t r, std::vector<int32_t> h1, std::vector<int32_t> h2, int8_t typed = 1) {
    row(r).h1 = std::move(h1);
    row(r).h2 = std::move(h2);
    row(r).typed = typed;
  }

  void build(int32_t segs, int32_t xseg) {
    using namespace tav;
    st.nrec = st.nfile = static_cast<int32_t>(rows_.size());
    st.maxkey = 2 * st.nrec;
    create_pedigree_tables(st);
    for (int32_t r = 1; r <= st.nrec; ++r) {
      const HandRow& h = row(r);
      st.sexv[static_cast<size_t>(r)] = h.sex;
      st.set_parent(1, r, h.sire);
      st.set_parent(2, r, h.dam);
      std::string id = (h.id + std::string(kIdLen, ' ')).substr(0, kIdLen);
      std::memcpy(st.ids.data() + static_cast<size_t>(r + 1) * kIdLen, id.data(), kIdLen);
      std::memcpy(st.birth.data() + static_cast<size_t>(r) * kDateLen, h.date.data(), kDateLen);
      st.birthkey[static_cast<size_t>(r)] = date_key(h.date.data());
    }
    build_progeny_lists(st);
    for (int32_t r = 1; r <= st.nrec; ++r) {
      const int kind = row(r).outside;
      if (kind == 0) continue;
      int32_t* last = st.lastprog.data() + static_cast<size_t>(r) * 3;
      if (last[kind - 1] == 0) last[kind - 1] = -1;
      if (last[0] == 0) last[0] = -1;
    }
    st.segs = segs;
    st.xseg = xseg;
    st.hapstride = std::max({segs, xseg - 1, 1});
    int32_t ng = 0;
    for (const HandRow& h : rows_) ng += h.h1.empty() ? 0 : 1;
    st.ngeno = st.gcap = ng;
    const size_t idx = static_cast<size_t>(ng) + 1;
    st.ganim.assign(idx, 0);
    st.grow.assign(idx, 0);
    st.nhomo.assign(idx, 0);
    st.typed.assign(idx, 0);
    st.gclone.assign(idx, 0);
    st.hap.assign(idx * 2 * static_cast<size_t>(st.hapstride), 0);
    int32_t g = 0;
    for (int32_t r = 1; r <= st.nrec; ++r) {
      const HandRow& h = row(r);
      if (h.h1.empty()) continue;
      ++g;
      const size_t gs = static_cast<size_t>(g);
      st.gidx[static_cast<size_t>(r + 1)] = g;
      st.ganim[gs] = 1000 + r;
      st.grow[gs] = r;
      st.typed[gs] = h.typed;
      st.gclone[gs] = h.clone;
      std::copy(h.h1.begin(), h.h1.end(), st.hapline_mut(g, 1));
      std::copy(h.h2.begin(), h.h2.end(), st.hapline_mut(g, 2));
      for (int32_t s = 0; s < segs; ++s) st.nhomo[gs] += h.h1[static_cast<size_t>(s)] == h.h2[static_cast<size_t>(s)];
    }
  }

 private:
  std::vector<HandRow> rows_;
};

// The search state of one animal as the loop sets it up, with dam', MGS' and MGD'
// formed as the grandsire scan forms them; tests then set what the earlier steps
// would have left.
struct HandSearch {
  const tav::Store& st;
  tav::Work w;
  tav::Anim a;
  tav::Out out;
  int32_t n;

  HandSearch(const tav::Store& s, int32_t row) : st(s), n(std::max(s.xseg - 1, 0)) {
    using namespace tav;
    w.create(std::max({s.segs, n, 1}));
    a.gi = st.genoidx(row);
    a.row = row;
    a.maxsearch = row - 1;
    a.sexlist = st.female(row) ? 2 : 1;
    a.dam = st.dam(row);
    a.sire = st.sire(row);
    a.matchbase = static_cast<float>(st.nhomo[static_cast<size_t>(a.gi)] + st.xseg - 1);
    const int32_t dg = st.genoidx(a.dam);
    const char* code = a.dam <= 0 ? " 0" : dg <= 0 ? " P" : st.typed[static_cast<size_t>(dg)] > 0 ? " G" : " I";
    a.damcode[0] = code[0];
    a.damcode[1] = code[1];
    a.example = st.animid(row) == std::string_view(kExampleId, kIdLen);
    std::copy_n(st.hapline(a.gi, 1), n, w.w1());
    std::copy_n(st.hapline(a.gi, 2), n, w.w2());
    relatives();
  }
  // dam', MGS' and MGD' from the working dam (-1 when unknown).
  void relatives() {
    auto known = [](int32_t r) { return r > 0 ? r : -1; };
    a.damp = known(a.dam);
    a.mgsp = known(st.sire(a.dam));
    a.mgdp = known(st.dam(a.dam));
  }
  // The dam rejected by the dam check.
  void reject_dam() {
    a.damstatus = -1;
    a.dam = 0;
    relatives();
  }
  tav::Ctx ctx() { return tav::Ctx{st, w, a, out, n, false}; }
};

// A haplotype of n segments: `first` + s on the first `shared` segments (s = 1..n),
// `other` + s on the rest.
inline std::vector<int32_t> carrying(int32_t n, int32_t shared, int32_t first, int32_t other) {
  std::vector<int32_t> h(static_cast<size_t>(n));
  for (int32_t s = 1; s <= n; ++s) h[static_cast<size_t>(s - 1)] = (s <= shared ? first : other) + s;
  return h;
}

}  // namespace tavtest
