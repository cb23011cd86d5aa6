#include "minisearch.h"

#include <algorithm>
#include <cstring>

#include "search/report.h"
#include "search/score.h"

namespace tavtest {

using namespace tav;

std::vector<int32_t> mix(int32_t base, const std::vector<int32_t>& own, int32_t from, int32_t to) {
  std::vector<int32_t> h(own.size());
  for (size_t i = 0; i < h.size(); ++i) {
    const int32_t s = static_cast<int32_t>(i) + 1;
    h[i] = s >= from && s <= to ? own[i] : base * 100 + s;
  }
  return h;
}

std::vector<int32_t> plain(int32_t base, int32_t segs) {
  return mix(base, std::vector<int32_t>(static_cast<size_t>(segs)), 1, 0);
}

int32_t MiniSearch::add(const MiniAnimal& an) {
  rows_.push_back(an);
  return static_cast<int32_t>(rows_.size());
}

void MiniSearch::build(bool priors) {
  priors_ = priors;
  const int32_t nrec = static_cast<int32_t>(rows_.size());
  st = Store{};
  st.nrec = st.nfile = nrec;
  st.maxkey = 2 * nrec + 2;
  st.segs = st.hapstride = segs_;
  st.xseg = xseg_;
  create_pedigree_tables(st);
  int32_t ngeno = 0;
  for (const auto& an : rows_) ngeno += an.h1.empty() ? 0 : 1;
  st.ngeno = st.gcap = ngeno;
  const size_t gn = static_cast<size_t>(ngeno) + 1;
  st.ganim.assign(gn, 0);
  st.grow.assign(gn, 0);
  st.nhomo.assign(gn, 0);
  st.typed.assign(gn, 0);
  st.gclone.assign(gn, 0);
  st.hap.assign(gn * 2 * static_cast<size_t>(segs_), 0);
  int32_t g = 0;
  for (int32_t r = 1; r <= nrec; ++r) {
    const MiniAnimal& an = rows_[static_cast<size_t>(r - 1)];
    st.sexv[static_cast<size_t>(r)] = an.sex;
    st.set_parent(1, r, an.sire);
    st.set_parent(2, r, an.dam);
    std::string id = (an.id + std::string(kIdLen, ' ')).substr(0, kIdLen);
    std::memcpy(st.ids.data() + static_cast<size_t>(r + 1) * kIdLen, id.data(), kIdLen);
    std::memcpy(st.birth.data() + static_cast<size_t>(r) * kDateLen, an.date.data(), kDateLen);
    st.birthkey[static_cast<size_t>(r)] = date_key(an.date.data());
    for (int j = 1; j <= 2; ++j) {
      const int32_t p = st.parent(j, r);
      if (p > 0) st.lastprog[static_cast<size_t>(p) * 3] = r;  // any nonzero head will do here
    }
    if (an.h1.empty()) continue;
    ++g;
    st.gidx[static_cast<size_t>(r + 1)] = g;
    st.ganim[static_cast<size_t>(g)] = r;
    st.grow[static_cast<size_t>(g)] = r;
    st.typed[static_cast<size_t>(g)] = an.typed;
    std::copy(an.h1.begin(), an.h1.end(), st.hapline_mut(g, 1));
    std::copy(an.h2.begin(), an.h2.end(), st.hapline_mut(g, 2));
    int32_t homo = 0;
    for (size_t s = 0; s < an.h1.size(); ++s) homo += an.h1[s] == an.h2[s];
    st.nhomo[static_cast<size_t>(g)] = homo;
  }
  for (int32_t r = 1; r <= nrec; ++r) {
    const int32_t p = rows_[static_cast<size_t>(r - 1)].progeny;
    if (p != 0) st.lastprog[static_cast<size_t>(r) * 3] = p;
  }
  w.create(std::max(segs_, 1));
}

Ctx& MiniSearch::start(int32_t row) {
  const int32_t n = std::max(xseg_ - 1, 0);
  ctx_.reset();
  Ctx& c = ctx_.emplace(Ctx{st, w, a, out, n, priors_});
  out.clear();
  a = Anim{};
  a.row = row;
  a.gi = st.genoidx(row);
  a.maxsearch = priors_ ? st.nrec : row - 1;
  a.sexlist = st.female(row) ? 2 : 1;
  a.dam = st.dam(row);
  a.sire = st.sire(row);
  a.matchbase = static_cast<float>(st.nhomo[static_cast<size_t>(a.gi)] + st.xseg - 1);
  const char* code = " I";
  if (a.dam <= 0) {
    code = " 0";
  } else if (st.genoidx(a.dam) <= 0) {
    code = " P";
  } else if (st.typed[static_cast<size_t>(st.genoidx(a.dam))] > 0) {
    code = " G";
  }
  std::memcpy(a.damcode, code, 2);
  a.example = st.animid(row) == std::string_view(kExampleId, kIdLen);
  std::copy_n(st.hapline(a.gi, 1), n, w.w1());
  std::copy_n(st.hapline(a.gi, 2), n, w.w2());

  // Dam and sire checks.
  auto pct = [&](int32_t cnt) { return static_cast<float>(cnt) * 100.0f / a.matchbase; };
  if (a.dam > 0 && st.genoidx(a.dam) > 0) {
    std::fill(w.hapside.begin(), w.hapside.end(), 0);
    if (pct(scoreparent(st, w, a.gi, st.genoidx(a.dam), false, n)) < 40.0f) {
      a.damstatus = -1;
      a.dam = 0;
    } else {
      a.damstatus = 1;
    }
  }
  if (a.sire <= 0) {
    a.set_kind("SIRE");
  } else if (st.genoidx(a.sire) <= 0) {
    a.set_kind("PGS ");
  } else {
    std::fill(w.hapside.begin(), w.hapside.end(), 0);
    if (pct(scoreparent(st, w, a.gi, st.genoidx(a.sire), true, n)) < 60.0f) {
      a.sire = 0;
      a.sirestatus = -1;
      a.set_kind("SIRE");
      std::copy_n(st.hapline(a.gi, 1), n, w.w1());
      std::copy_n(st.hapline(a.gi, 2), n, w.w2());
    } else {
      a.sirestatus = 1;
      a.set_kind("MGS ");
    }
  }
  // Maternal-grandsire check.
  a.mgs = st.parent(1, a.dam);
  a.pgs = st.parent(1, a.sire);
  a.mgd = st.parent(2, a.dam);
  const bool p = (a.kind_is("MGS ") && a.mgs > 0) || (a.kind_is("PGS ") && a.pgs > 0);
  a.set_code(p ? " P  " : " 0  ");
  if (st.genoidx(a.mgs) > 0) {
    std::fill(w.hapside.begin(), w.hapside.end(), 0);
    a.mgsmatch = scorework(st, w, st.genoidx(a.mgs), n);
    if (static_cast<float>(a.mgsmatch) < 0.25f * static_cast<float>(n)) {
      writeverdict(out.con, st, row, a.mgs, " MGS  match only ",
                   static_cast<float>(a.mgsmatch) * 100.0f / static_cast<float>(n), kExp45);
      a.traceflag = 1;
    }
  }
  return c;
}

}  // namespace tavtest
