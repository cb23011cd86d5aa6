/*
 * Formats the search's report lines, console verdicts and example traces, appending each whole
 * line, newline included, to a caller's buffer. The text tables turn Code, Kind, DamCode and Tag
 * into fixed-width pieces by the enumerator's value, so each table's order must follow its enum's
 * declaration. Report lines share match_texts for their 102 text columns and then add 6-column
 * reals. Trace lines are FreeLine chains closed by line(); all but the MGGS-scan trace start with
 * the traced animal's identifier.
 */
#include "search/report.h"

#include "text/format.h"

namespace tav {

// The trailing newline is part of the text, so the header is written as one full line.
const char kReportHeader[] =
    "sex animal        dam anc match ancestor"
    "         1st_related       2nd_related       3rd_related"
    "     expected  anc   1st   2nd   3rd\n";

std::string_view code_text(Code c) {
  // Indexed by Code's value: one four-character entry per enumerator, in declaration order, so a
  // new Code needs its text at the same position.
  static constexpr std::string_view kText[] = {" 0  ", " P  ", "OK  ", "DEL ", "ADD ", "FIX ", "SUB ",
                                               "LOW ", "SUG ", " 1  ", " 2  ", " 3  ", " 4+ "};
  return kText[static_cast<int>(c)];
}

std::string_view kind_text(Kind k) {
  // Four characters each, in Kind's order; trace lines put it straight before the next text.
  static constexpr std::string_view kText[] = {"SIRE", "PGS ", "MGS "};
  return kText[static_cast<int>(k)];
}

std::string_view dam_code_text(DamCode d) {
  // Two characters each, in DamCode's order.
  static constexpr std::string_view kText[] = {" 0", " P", " G", " I"};
  return kText[static_cast<int>(d)];
}

namespace {

std::string_view tag_text(Tag t) {
  // Six characters each, spaces included, in Tag's order.
  static constexpr std::string_view kText[] = {" DAM1 ", " SIRE ", " PGS  ", " MGS  ", " MGGS ",
                                               " CLON ", " FSIB ", " DAM3 ", " DAM4 "};
  return kText[static_cast<int>(t)];
}

// Columns 1 to 102: everything before the numbers.
void match_texts(std::string& dst, const Store& st, const Anim& a, Tag tag, int32_t anc, int32_t r1, int32_t r2,
                 int32_t r3, DamCode dam) {
  // Text widths follow from the pieces: two-character dam code, six-character tag and
  // four-character code. A row of 0 gives the unknown identifier.
  const int32_t row = a.self.row;
  dst.push_back(st.sex(row));
  dst.push_back(' ');
  dst.append(st.animid(row));
  dst.append(dam_code_text(dam));
  dst.append(tag_text(tag));
  dst.append(code_text(a.verdict.code));
  dst.append(st.animid(anc));
  // Only the related rows get a leading space: the ancestor follows the code text directly, whose
  // last character is already a space.
  for (int32_t r : {r1, r2, r3}) {
    dst.push_back(' ');
    dst.append(st.animid(r));
  }
}

// The traced animal's trace line so far: "Example" and its identifier.
FreeLine example_line() {
  FreeLine f;
  // The identifier is taken as exactly kIdLen characters.
  f.text("Example ").text({kExampleId, kIdLen});
  return f;
}

}  // namespace

void writematch(std::string& dst, const Store& st, const Anim& a, Tag tag, int32_t anc, int32_t r1, int32_t r2,
                int32_t r3, float expected, float panc, float p1, float p2, float p3, std::optional<DamCode> dam) {
  // An explicit dam changes only this column; a.verdict.damcode itself is left as it was.
  match_texts(dst, st, a, tag, anc, r1, r2, r3, dam.value_or(a.verdict.damcode));
  // Five reals of 6 columns after the 102 text columns: 102 + 5 × 6 = 132, the report line's
  // width.
  for (float v : {expected, panc, p1, p2, p3}) put_realf(dst, v, 6, 1);
  dst.push_back('\n');
}

void writematch(std::string& dst, const Store& st, const Anim& a, Tag tag, int32_t anc, const Ranking& best,
                float expected, float panc, const float (&pct)[3], std::optional<DamCode> dam) {
  // The ranking's rows go in rank order; a 0 row, when fewer than three candidates were ranked,
  // prints the unknown identifier.
  writematch(dst, st, a, tag, anc, best.row[0], best.row[1], best.row[2], expected, panc, pct[0], pct[1], pct[2],
             dam);
}

void writematch114(std::string& dst, const Store& st, const Anim& a, Tag tag, int32_t anc, int32_t r1,
                   int32_t r2, int32_t r3, float expected, float pct) {
  // The dam code always comes from the verdict here; two reals make 102 + 2 × 6 = 114 columns.
  match_texts(dst, st, a, tag, anc, r1, r2, r3, a.verdict.damcode);
  put_realf(dst, expected, 6, 1);
  put_realf(dst, pct, 6, 1);
  dst.push_back('\n');
}

void writeverdict(std::string& dst, const Store& st, int32_t row, int32_t rel, Notice what, float pct) {
  // One message per Notice, in enum order, so kText[i] must sit at its enumerator's position.
  static constexpr const char* kText[] = {
      " DAM1 match only ", " SIRE1 match only ", " MGS  match only ", " MGS  match found",
      " MGS  match 1st  ", " MGS  match 2nd  ", " MGGS match only ", " MGGS match found",
      " MGGS match 1st  ", " MGGS match 2nd  "};
  const int i = static_cast<int>(what);
  // The rate follows the Notice groups: the two parent notices take 90 %, those through kMgs2nd 45
  // %, the rest 20 %. E.g. kMgsFound (3) is above kSire1Only (1) but not above kMgs2nd (5), so it
  // gets 45 %.
  const char* expected = i <= static_cast<int>(Notice::kSire1Only) ? "%,  90% expected"
                         : i <= static_cast<int>(Notice::kMgs2nd)  ? "%,  45% expected"
                                                                   : "%,  20% expected";
  dst.push_back(st.sex(row));
  dst.push_back(' ');
  dst.append(st.animid(row));
  dst.push_back(' ');
  dst.append(st.animid(rel));
  dst.append(kText[i]);
  put_realf(dst, pct, 6, 1);
  dst.append(expected);
  dst.push_back('\n');
}

void write_sib_share(std::string& dst, const Store& st, int32_t row, int32_t k, float pct) {
  // Unlike the other lines, the share comes first, in 8 columns with 2 decimals.
  put_realf(dst, pct, 8, 2);
  dst.append("% sib haplotypes matched for ");
  dst.append(st.animid(row));
  dst.append("  ");
  dst.append(st.animid(k));
  dst.append("   FULL SIBS\n");
}

void write_birth_years(std::string& dst, const Store& st, bool mgs, int32_t row, int32_t found) {
  // Both prefixes have the same length, so the three dates line up in either case.
  dst.append(mgs ? "  birth year animal dam trueMGS = " : "  birth year animal dam trueMGGS= ");
  dst.append(st.birthdate(row));
  dst.push_back(' ');
  dst.append(st.birthdate(st.dam(row)));  // recorded, even when rejected
  dst.push_back(' ');
  dst.append(st.birthdate(found));
  dst.push_back('\n');
}

void trace_search(std::string& dst, const Store& st, int32_t row, Kind kind, const Limit& lim) {
  // The row's birth date and the limit's date are written back to back; birthvec is a fixed
  // kDateLen-character field, not a terminated string, so it is taken with an explicit length.
  dst += example_line()
             .text("   searching for ")
             .text(kind_text(kind))
             .text("birthvec yearchk = ")
             .text(st.birthdate(row))
             .text({lim.birthvec, kDateLen})
             .text("biryr =")
             .num(lim.yearchk)
             .line();
}

void trace_best(std::string& dst, const Store& st, int32_t best, Kind kind, float pbest, float panc) {
  // The best candidate's share and then the recorded ancestor's share follow the kind text.
  dst += example_line().text(" ").text(st.animid(best)).text(" ").text(kind_text(kind)).real(pbest).real(panc).line();
}

void trace_share(std::string& dst, const Store& st, int32_t k, float pct) {
  dst += example_line().text(" ").text(st.animid(k)).text(" ").real(pct).line();
}

void trace_added_mgs(std::string& dst, const Store& st, int32_t best) {
  dst += example_line().text(" ").text(st.animid(best)).text(" added as MGS").line();
}

void trace_third(std::string& dst, int32_t third, int32_t count) {
  // Both numbers are counts, written with num, not as percentages.
  dst += example_line().text(" match3 = ").num(third).text(" matches = ").num(count).line();
}

void trace_mggs_search(std::string& dst, int32_t maxsearch, const Limit& lim) {
  // Starts from a bare FreeLine, so this trace has no example prefix.
  dst += FreeLine().text(" maxsearch = ").num(maxsearch).text("yearchk = ").text({lim.birthvec, kDateLen}).line();
}

void trace_dam_search(std::string& dst, bool daughters) {
  // The daughter walk from an MGS is traced as the DAM3 search.
  dst += example_line().text(daughters ? "   searching for DAM3" : "   searching for dam").line();
}

void trace_daughter(std::string& dst, const Store& st, int32_t k) {
  dst += example_line().text(" ").text(st.animid(k)).text(" checking sibs for dam").line();
}

}  // namespace tav
