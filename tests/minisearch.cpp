/*
 * Builds a hand-made tav::Store from animals added in row order, then runs the search steps on one
 * of them. add() and haps() only collect rows. build() rebuilds the whole store and the work area
 * from those rows, so it must run again after any change. take_up(), start() and past_scan() each
 * drop the held context and take up a genotyped row afresh, so they need a prior build(). The
 * haplotype makers give each base and segment its own number, so tests control exactly which
 * segments two haplotypes share.
 */
#include "minisearch.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "input/linking.h"
#include "search/report.h"
#include "search/state.h"

namespace tavtest {

using namespace tav;

// Segment s takes base*100 + s outside from..to. For example, base 10 with from 3 and to 4 gives
// 1001, 1002, own[2], own[3], 1005, and so on; the length is own's.
std::vector<int32_t> mix(int32_t base, const std::vector<int32_t>& own, int32_t from, int32_t to) {
  std::vector<int32_t> h(own.size());
  for (size_t i = 0; i < h.size(); ++i) {
    const int32_t s = static_cast<int32_t>(i) + 1;
    h[i] = s >= from && s <= to ? own[i] : base * 100 + s;
  }
  return h;
}

// The range 1..0 is empty, so own's zeros are never used and every segment is base*100 + s.
std::vector<int32_t> plain(int32_t base, int32_t segs) {
  return mix(base, std::vector<int32_t>(static_cast<size_t>(segs)), 1, 0);
}

std::vector<int32_t> carrying(int32_t n, int32_t shared, int32_t first, int32_t other) {
  std::vector<int32_t> h(static_cast<size_t>(n));
  for (int32_t s = 1; s <= n; ++s) h[static_cast<size_t>(s - 1)] = (s <= shared ? first : other) + s;
  return h;
}

std::vector<int32_t> hap_of(int32_t segs, int32_t k, int32_t a, int32_t b) {
  std::vector<int32_t> v(static_cast<size_t>(segs), b);
  std::fill_n(v.begin(), std::min(k, segs), a);
  return v;
}

// The row is the count after the push, so the first animal is row 1, as the store's rows are
// 1-based.
int32_t MiniSearch::add(const MiniAnimal& an) {
  rows_.push_back(an);
  return static_cast<int32_t>(rows_.size());
}

int32_t MiniSearch::add(char sex, int32_t sire, int32_t dam, const std::string& date, const std::string& id) {
  MiniAnimal an;
  an.sex = sex;
  an.sire = sire;
  an.dam = dam;
  an.date = date;
  an.id = id;
  return add(an);
}

void MiniSearch::haps(int32_t row, std::vector<int32_t> h1, std::vector<int32_t> h2, int8_t typed) {
  MiniAnimal& an = animal(row);
  an.h1 = std::move(h1);
  an.h2 = std::move(h2);
  an.typed = typed;
}

namespace {

// A text stored in a fixed-width field: cut, or padded with blanks, as the
// pedigree reader stores it.
void put_text(char* field, const std::string& text, size_t width) {
  // For example, with width 4, "AB" is stored as "AB  " and "ABCDEF" as "ABCD".
  const std::string padded = (text + std::string(width, ' ')).substr(0, width);
  std::memcpy(field, padded.data(), width);
}

}  // namespace

void MiniSearch::build(bool priors) {
  priors_ = priors;
  // The context refers to st, w, a and out; dropping it keeps a context from before this build out
  // of use.
  ctx_.reset();
  const int32_t nrec = static_cast<int32_t>(rows_.size());
  st = Store{};
  st.nrec = st.nfile = nrec;
  st.maxkey = 2 * nrec;
  create_pedigree_tables(st);
  for (int32_t r = 1; r <= nrec; ++r) {
    const MiniAnimal& an = animal(r);
    st.sexv[static_cast<size_t>(r)] = an.sex;
    st.set_parent(1, r, an.sire);
    st.set_parent(2, r, an.dam);
    // IDs go at slot r + 1, as gidx does below, while sex, birth date and birth key use slot r.
    put_text(st.ids.data() + static_cast<size_t>(r + 1) * kIdLen, an.id, kIdLen);
    char* date = st.birth.data() + static_cast<size_t>(r) * kDateLen;
    put_text(date, an.date, kDateLen);
    st.birthkey[static_cast<size_t>(r)] = date_key(date);
  }
  build_progeny_lists(st);
  // Only heads the progeny lists left at 0 become -1, so real progeny heads stay; each row has
  // three heads, kind 1 first.
  for (int32_t r = 1; r <= nrec; ++r) {
    const int32_t kind = animal(r).outside;
    if (kind == 0) continue;
    if (kind != 2 && kind != 3) throw std::invalid_argument("outside progeny is of kind 2 or 3");
    int32_t* last = st.lastprog.data() + static_cast<size_t>(r) * 3;
    if (last[kind - 1] == 0) last[kind - 1] = -1;
    if (last[0] == 0) last[0] = -1;
  }

  st.segs = segs;
  st.xseg = xseg;
  // The stride covers every segment and the xseg - 1 working length, and is at least 1; for
  // example, segs 21 and xseg 21 give 21.
  st.hapstride = std::max({segs, xseg - 1, 1});
  int32_t ngeno = 0;
  for (const auto& an : rows_) ngeno += an.h1.empty() ? 0 : 1;
  st.ngeno = st.gcap = ngeno;
  const size_t gn = static_cast<size_t>(ngeno) + 1;
  st.ganim.assign(gn, 0);
  st.grow.assign(gn, 0);
  st.nhomo.assign(gn, 0);
  st.typed.assign(gn, 0);
  st.gclone.assign(gn, 0);
  st.hap.assign(gn * 2 * static_cast<size_t>(st.hapstride), 0);
  int32_t g = 0;
  for (int32_t r = 1; r <= nrec; ++r) {
    const MiniAnimal& an = animal(r);
    if (an.h1.empty()) continue;
    ++g;
    const size_t gs = static_cast<size_t>(g);
    st.gidx[static_cast<size_t>(r + 1)] = g;
    // The animal's number is its row, which is what MiniAnimal's clone status refers to.
    st.ganim[gs] = r;
    st.grow[gs] = r;
    st.typed[gs] = an.typed;
    st.gclone[gs] = an.clone;
    const size_t stride = static_cast<size_t>(st.hapstride);
    // At most one stride of numbers is copied; a shorter haplotype leaves the rest at the zeros
    // assigned above.
    std::copy_n(an.h1.begin(), std::min(an.h1.size(), stride), st.hapline_mut(g, 1));
    std::copy_n(an.h2.begin(), std::min(an.h2.size(), stride), st.hapline_mut(g, 2));
    // Equal pairs are counted over all segs from the stored lines, so zero-padded tails count as
    // homozygous.
    for (int32_t s = 0; s < segs; ++s) st.nhomo[gs] += st.hapline(g, 1)[s] == st.hapline(g, 2)[s];
  }
  w.create(std::max({segs, xseg - 1, 1}), ScanRows{});
}

Ctx& MiniSearch::take_up(int32_t row) {
  if (st.genoidx(row) <= 0) throw std::invalid_argument("only animals with haplotypes are taken up");
  ctx_.reset();
  // The working length is xseg - 1, never below 0.
  Ctx& c = ctx_.emplace(Ctx{st, w, a, out, std::max(st.xseg - 1, 0), priors_});
  out.clear();
  tav::take_up(c, st.genoidx(row));
  return c;
}

Ctx& MiniSearch::start(int32_t row) {
  Ctx& c = take_up(row);
  check_dam(c);
  check_sire(c);
  // Clearing here drops the lines of the parent checks, so out keeps only what check_mgs writes.
  out.clear();
  check_mgs(c);
  return c;
}

Ctx& MiniSearch::past_scan(int32_t row) {
  Ctx& c = take_up(row);
  relatives();
  return c;
}

void MiniSearch::relatives() {
  auto known = [](int32_t r) { return r > 0 ? r : -1; };
  a.primed.dam = known(a.rec.dam);
  a.primed.mgs = known(st.sire(a.rec.dam));
  a.primed.mgd = known(st.dam(a.rec.dam));
}

void MiniSearch::reject_dam() {
  a.verdict.damstatus = -1;
  a.rec.dam = 0;
  relatives();
}

}  // namespace tavtest
