// The report writer: every report, verdict and trace line of the search, and the
// only place where tags, match codes and verdicts become their characters. Every
// line is appended, with its newline, to a buffer of the animal's output (Out),
// which the search loop commits whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "search/state.h"
#include "store/store.h"

namespace tav {

// Header line of bestmatches and bestmatchesEXTRA (with newline).
extern const char kReportHeader[];

// The tag of a report line.
enum class Tag : uint8_t { kDam1, kSire, kPgs, kMgs, kMggs, kClon, kFsib, kDam3, kDam4 };

// A console verdict line's message, with its expected rate.
enum class Notice : uint8_t {
  kDam1Only, kSire1Only,                      // parents, 90 % expected
  kMgsOnly, kMgsFound, kMgs1st, kMgs2nd,      // maternal grandsire, 45 %
  kMggsOnly, kMggsFound, kMggs1st, kMggs2nd,  // maternal great-grandsire, 20 %
};

// The four characters of a match code, the scan kind; the two of a dam code.
std::string_view code_text(Code c);
std::string_view kind_text(Kind k);
std::string_view dam_code_text(DamCode d);

// One 132-column report line: sex, animal, dam code (verdict.damcode unless `dam`
// is given), tag, verdict.code, ancestor and three related identifiers (rows; 0
// shows the unknown identifier) and five reals in 6 columns, 1 decimal.
void writematch(std::string& dst, const Store& st, const Anim& a, Tag tag, int32_t anc, int32_t r1, int32_t r2,
                int32_t r3, float expected, float panc, float p1, float p2, float p3,
                std::optional<DamCode> dam = std::nullopt);
// The three best of a ranking as r1..r3 with their percentages p1..p3.
void writematch(std::string& dst, const Store& st, const Anim& a, Tag tag, int32_t anc, const Ranking& best,
                float expected, float panc, const float (&pct)[3], std::optional<DamCode> dam = std::nullopt);
// The console copy of a found dam: the same columns up to column 114 (expected
// rate and the dam's percentage as the last two numbers).
void writematch114(std::string& dst, const Store& st, const Anim& a, Tag tag, int32_t anc, int32_t r1,
                   int32_t r2, int32_t r3, float expected, float pct);
// One console verdict line: sex, animal, relative, message, percentage in 6
// columns with 1 decimal, expected-rate text.
void writeverdict(std::string& dst, const Store& st, int32_t row, int32_t rel, Notice what, float pct);
// The console line of a full sib by the same parents: its share (8 columns, 2
// decimals) and both identifiers.
void write_sib_share(std::string& dst, const Store& st, int32_t row, int32_t k, float pct);
// The birth dates of the animal, its recorded dam and a found grandsire (mgs) or
// great-grandsire.
void write_birth_years(std::string& dst, const Store& st, bool mgs, int32_t row, int32_t found);
// Appends an empty line.
inline void empty_line(std::string& dst) { dst.push_back('\n'); }

// Trace lines of the traced example animal (Self::example), on standard output.
// A scan starts: what it looks for and its date limit.
void trace_search(std::string& dst, const Store& st, int32_t row, Kind kind, const Limit& lim);
// A scan's best and the recorded ancestor's share.
void trace_best(std::string& dst, const Store& st, int32_t best, Kind kind, float pbest, float panc);
// A count of row k in a sib or dam check, as a share.
void trace_share(std::string& dst, const Store& st, int32_t k, float pct);
// The best of the MGS scan added as MGS.
void trace_added_mgs(std::string& dst, const Store& st, int32_t best);
// The third best's count after a candidate of the MGGS scan, and the candidate's.
void trace_third(std::string& dst, int32_t third, int32_t count);
// The MGGS scan starts: its bound and date limit.
void trace_mggs_search(std::string& dst, int32_t maxsearch, const Limit& lim);
// The dam search starts: over the daughters of an MGS, or over the females.
void trace_dam_search(std::string& dst, bool daughters);
// The daughter walk meets row k.
void trace_daughter(std::string& dst, const Store& st, int32_t k);

}  // namespace tav
