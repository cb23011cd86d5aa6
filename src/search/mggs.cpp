// Maternal great-grandsire: after the sire's and the maternal grandsire's sides are
// cleared, the working haplotypes hold what the dam took from her dam. The sire of
// that granddam (MGGS) recorded in the pedigree is checked against them and, when
// it explains too little, the genotyped males are scanned for a better one.
#include <utility>

#include "search/ancpct.h"
#include "search/fast/birthvec.h"
#include "search/fast/hapview.h"
#include "search/fast/malecounts.h"
#include "search/report.h"
#include "search/score.h"
#include "search/steps.h"
#include "text/format.h"

namespace tav {

namespace {

// " 0" unknown, " P" without haplotypes, " G" typed, " I" imputed only.
void animal_code(const Store& st, int32_t r, char code[2]) {
  const int32_t g = st.genoidx(r);
  const char* t = r <= 0 ? " 0" : g <= 0 ? " P" : st.typed[static_cast<size_t>(g)] > 0 ? " G" : " I";
  code[0] = t[0];
  code[1] = t[1];
}

// Ranks the genotyped males 1..maxsearch that could be the MGGS into the three best.
template <class T>
void scan_t(Ctx& c) {
  const Store& st = c.st;
  Anim& a = c.a;
  const HapView<T> hv = hapview<T>(st, c.w, c.n);
  const uint64_t limit = date_key(a.birthvec);
  const int32_t mggdsire = st.sire(a.mggd);
  // The recorded MGGS is scored whatever the filter says.
  const int32_t exc = st.genoidx(a.mggs) > 0 ? a.mggs : 0;
  int32_t* row = a.mggsrow;
  int32_t* cnt = a.mggscnt;
  const SetCounts counts = male_counts(c, limit);
  auto visit = [&](const ScanRow& r, bool fixed, int32_t pos) {
    const int32_t k = r.row;
    // Unknown relatives are row 0 here, so with the granddam unknown a candidate
    // with an unknown parent fails.
    const bool pass = fixed && r.born <= limit && r.sire != a.mggs && r.dam != a.mggd && r.dam != a.mgd7 &&
                      r.dam != a.damp && k != mggdsire;
    if (!pass && k != exc) return;
    const int32_t count = counts.has(pos) ? counts[pos] : hv.shared(r.g);
    if (count >= cnt[2]) {
      row[2] = k;
      cnt[2] = count;
    }
    if (a.example) {
      c.out.con.append(FreeLine()
                           .text("Example ")
                           .text(kExampleId)
                           .text(" match3 = ")
                           .num(cnt[2])
                           .text(" matches = ")
                           .num(count)
                           .line());
    }
    if (cnt[2] > cnt[1]) {
      std::swap(row[1], row[2]);
      std::swap(cnt[1], cnt[2]);
    }
    if (cnt[1] > cnt[0]) {
      std::swap(row[0], row[1]);
      std::swap(cnt[0], cnt[1]);
    }
  };
  auto male = [&st](int32_t k) { return st.sex(k) == 'M' && st.lastp(1, k) != 0; };
  if (counts.at != nullptr && !a.example) {
    visit_counted(st, c.rows->males, counts, a.maxsearch, exc, 0, 0, [cnt] { return cnt[2]; }, visit);
  } else {
    visit_rows(st, c.rows != nullptr ? &c.rows->males : nullptr, male, a.maxsearch, exc, visit);
  }
}

void scan(Ctx& c) {
  if (c.st.narrow) {
    scan_t<int16_t>(c);
  } else {
    scan_t<int32_t>(c);
  }
}

const char* verdict(const Store& st, const Anim& a, int32_t n) {
  const float fn = static_cast<float>(n);
  const float s1 = static_cast<float>(a.mggscnt[0]);
  const float s2 = static_cast<float>(a.mggscnt[1]);
  if (a.mggs == 0) return s1 >= 0.15f * fn && s1 > 1.15f * s2 ? "ADD " : " 0  ";
  if (st.genoidx(a.mggs) <= 0) return s1 >= 0.2f * fn && s1 > 1.2f * s2 ? "SUB " : " P  ";
  if (a.mggs == a.mggsrow[0]) return " 1  ";
  if (a.mggs == a.mggsrow[1]) return " 2  ";
  if (a.mggs == a.mggsrow[2]) return " 3  ";
  if (s1 >= 0.17f * fn && s1 > 1.2f * s2) return "FIX ";
  // A sire mated to his own daughter is both MGS and MGGS: his side was cleared as
  // the MGS's, so a low count says nothing against him.
  if (static_cast<float>(a.mggsmatch) < 0.05f * fn && a.workmgs != a.mggs) return "DEL ";
  return " 4+ ";
}

void console_lines(Ctx& c) {
  const Store& st = c.st;
  Anim& a = c.a;
  const int32_t n = c.n;
  const float fn = static_cast<float>(n);
  const float s1 = static_cast<float>(a.mggscnt[0]);
  const float s2 = static_cast<float>(a.mggscnt[1]);
  if (s1 < 0.07f * fn || a.mggsrow[0] == a.mggs) return;
  const bool found = s1 >= 0.15f * fn && s1 > 1.2f * s2;
  if (!found && a.mggs <= 0) return;
  std::string& con = c.out.con;
  writeverdict(con, st, a.row, a.mggsrow[0], found ? " MGGS match found" : " MGGS match 1st  ",
               seg_pct(a.mggscnt[0], n), kExp20);
  a.mggsverdict = found ? 2 : 3;
  if (a.mggscnt[1] > 0) {
    writeverdict(con, st, a.row, a.mggsrow[1], " MGGS match 2nd  ", seg_pct(a.mggscnt[1], n), kExp20);
  }
  if (found) {
    con.append("  birth year animal dam trueMGGS= ");
    con.append(st.birthdate(a.row));
    con.push_back(' ');
    con.append(st.birthdate(st.dam(a.row)));
    con.push_back(' ');
    con.append(st.birthdate(a.mggsrow[0]));
    con.push_back('\n');
  }
}

}  // namespace

void mggs_step(Ctx& c) {
  const Store& st = c.st;
  Anim& a = c.a;
  const int32_t n = c.n;
  const float fn = static_cast<float>(n);

  a.mgd7 = a.mgdp > 0 ? a.mgdp : 0;
  a.mggs = st.sire(a.mgd7);
  a.mggd = st.dam(a.mgd7);
  animal_code(st, a.mgd7, a.mgdcode);
  a.mggsmatch = 0;
  a.mggsflag = 0;
  a.mggsverdict = 0;

  // When the MGS came out of the grandsire scan, the dam's own date bounds the
  // MGGS more closely than the animal's.
  const bool fromdam = a.damp > 0 && a.workmgs == a.bestrow[0];
  const char* date = st.birth_ptr(fromdam ? a.damp : a.row);
  a.biryr = birth_year(date);
  year_date(date, a.biryr - (fromdam ? 2 : 5), a.birthvec);

  const int32_t mggsg = st.genoidx(a.mggs);
  if (mggsg > 0) {
    a.mggsmatch = countwork(st, c.w, mggsg, n);
    if (static_cast<float>(a.mggsmatch) < 0.07f * fn) {
      writeverdict(c.out.con, st, a.row, a.mggs, " MGGS match only ", seg_pct(a.mggsmatch, n), kExp20);
      a.mggsflag = 1;
    }
  }

  const bool typedmgd = a.mgdcode[0] == ' ' && a.mgdcode[1] == 'G';
  if (static_cast<float>(a.mggsmatch) < 0.15f * fn && !typedmgd) {
    if (a.example) {
      c.out.con.append(FreeLine()
                           .text(" maxsearch = ")
                           .num(a.maxsearch)
                           .text("yearchk = ")
                           .text(std::string_view(a.birthvec, kDateLen))
                           .line());
    }
    for (int i = 0; i < 3; ++i) a.mggsrow[i] = a.mggscnt[i] = 0;
    scan(c);
    a.set_code(verdict(st, a, n));
    writematch(c.out.best, st, a, " MGGS ", a.mggs, a.mggsrow[0], a.mggsrow[1], a.mggsrow[2], 20.0f,
               seg_pct(a.mggsmatch, n), seg_pct(a.mggscnt[0], n), seg_pct(a.mggscnt[1], n),
               seg_pct(a.mggscnt[2], n), a.mgdcode);
    console_lines(c);
  } else {
    a.set_code("OK  ");
  }

  if (a.mggsverdict == 2 || a.mggsverdict == 3 || a.mggsflag == 1) empty_line(c.out.con);
}

}  // namespace tav
