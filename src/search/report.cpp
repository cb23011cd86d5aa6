#include "search/report.h"

#include "text/format.h"

namespace tav {

const char kReportHeader[] =
    "sex animal        dam anc match ancestor"
    "         1st_related       2nd_related       3rd_related"
    "     expected  anc   1st   2nd   3rd\n";

namespace {

// Columns 1 to 102: everything before the numbers.
void match_texts(std::string& dst, const Store& st, const Anim& a, const char* tag, int32_t anc,
                 int32_t r1, int32_t r2, int32_t r3, const char* code2) {
  dst.push_back(st.sex(a.row));
  dst.push_back(' ');
  dst.append(st.animid(a.row));
  dst.append(code2 != nullptr ? code2 : a.damcode, 2);
  dst.append(tag, 6);
  dst.append(a.matchcode, 4);
  dst.append(st.animid(anc));
  for (int32_t r : {r1, r2, r3}) {
    dst.push_back(' ');
    dst.append(st.animid(r));
  }
}

}  // namespace

void writematch(std::string& dst, const Store& st, const Anim& a, const char* tag, int32_t anc,
                int32_t r1, int32_t r2, int32_t r3, float expected, float panc, float p1, float p2,
                float p3, const char* code2) {
  match_texts(dst, st, a, tag, anc, r1, r2, r3, code2);
  for (float v : {expected, panc, p1, p2, p3}) put_realf(dst, v, 6, 1);
  dst.push_back('\n');
}

void writematch114(std::string& dst, const Store& st, const Anim& a, const char* tag, int32_t anc,
                   int32_t r1, int32_t r2, int32_t r3, float expected, float pct) {
  match_texts(dst, st, a, tag, anc, r1, r2, r3, nullptr);
  put_realf(dst, expected, 6, 1);
  put_realf(dst, pct, 6, 1);
  dst.push_back('\n');
}

void writeverdict(std::string& dst, const Store& st, int32_t row, int32_t rel, const char* msg,
                  float pct, const char* exptext) {
  dst.push_back(st.sex(row));
  dst.push_back(' ');
  dst.append(st.animid(row));
  dst.push_back(' ');
  dst.append(st.animid(rel));
  dst.append(msg);
  put_realf(dst, pct, 6, 1);
  dst.append(exptext);
  dst.push_back('\n');
}

}  // namespace tav
