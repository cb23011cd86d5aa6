/*
 * Turns figures that the reading and the search already hold into warning lines on standard error,
 * each counted in one Checks value that finish_checks turns into the exit status. The pedigree
 * checks walk records 1..nrec of the Store; the input, hap.filled and rejection checks take counts
 * passed in by the driver. check_missing has to run before check_filled, because it sets the
 * filled_missing flag that check_filled reads to choose its message.
 */
#include "run/checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/fail.h"
#include "base/outputs.h"

namespace tav {

namespace {

std::string num(int64_t v) { return std::to_string(v); }

// A zero or negative whole gives "0.0 %" instead of dividing by zero; 3 of 40 gives "7.5 %".
std::string pct(int64_t part, int64_t whole) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f %%", whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0);
  return buf;
}

// Strips leading and trailing blanks from the fixed-width identifier; an all-blank identifier
// gives an empty string.
std::string trimmed_id(const Store& st, int32_t r) {
  std::string_view id = st.animid(r);
  while (!id.empty() && id.front() == ' ') id.remove_prefix(1);
  while (!id.empty() && id.back() == ' ') id.remove_suffix(1);
  return std::string(id);
}

bool all_digits(std::string_view v) {
  for (const char ch : v) {
    if (ch < '0' || ch > '9') return false;
  }
  return true;
}

// Counts M, F and every other code; the other codes are quoted and escaped so that a non-printing
// byte still shows in the message.
void check_sexes(Checks& c, const Store& st) {
  int64_t males = 0, females = 0, other = 0;
  std::string codes;  // the first few other codes
  for (int32_t r = 1; r <= st.nrec; ++r) {
    const char s = st.sex(r);
    if (s == 'M') {
      ++males;
    } else if (s == 'F') {
      ++females;
    } else {
      const std::string code = "'" + escaped(std::string_view(&s, 1), Escape::non_ascii) + "'";
      // The post-increment counts every other record, but only the first 1000 of them can add to
      // the list, which stops growing at 24 characters and skips a code already listed.
      if (other++ < 1000 && codes.size() < 24 && codes.find(code) == std::string::npos) {
        codes.append(codes.empty() ? "" : ", ").append(code);
      }
    }
  }
  if (other > 0) {
    c.warn(num(other) + " of " + num(st.nrec) + " pedigree records have a sex code other than M or F (" + codes +
           "): tavrel takes only M (male) and F (female); coded 1/2 or m/f, no sire or dam is found for them");
  }
  // A short list of bulls alone is plausible; a herd book of one sex is not.
  if (st.nrec >= 20 && other == 0 && (males == 0 || females == 0)) {
    // With 20 records, all M and none other, this says "no females (20 M, 0 F)".
    c.warn(std::string("the pedigree holds no ") + (males == 0 ? "males" : "females") + " (" + num(males) +
           " M, " + num(females) + " F): is the sex column right?");
  }
}

// Each birth field is exactly kDateLen bytes; any non-digit makes it bad, and a separator in any
// bad date chooses the hint about cut ISO or slashed dates.
void check_dates(Checks& c, const Store& st) {
  int64_t bad = 0;
  int32_t first = 0;
  bool dashed = false;
  for (int32_t r = 1; r <= st.nrec; ++r) {
    const std::string_view d(st.birth_ptr(r), kDateLen);
    if (all_digits(d)) continue;
    // The post-increment keeps the row of the first bad date only.
    if (bad++ == 0) first = r;
    if (d.find_first_of("-/.") != std::string_view::npos) dashed = true;
  }
  // Returning here keeps row 0 (first unset) out of the message.
  if (bad == 0) return;
  std::string text = num(bad) + " of " + num(st.nrec) + " birth dates are not 8 digits (the first: " +
                     trimmed_id(st, first) + " '" + escaped(std::string_view(st.birth_ptr(first), kDateLen), Escape::non_ascii) + "')";
  text += dashed ? ": dates look like YYYY-MM-DD or DD/MM/YYYY, cut to 8 characters; write them as YYYYMMDD"
                 : ": write them as YYYYMMDD (00000000 when unknown); the age limits of the search compare them as text";
  c.warn(text);
}

// Only known parents (row > 0) are counted, with their sex looked up in their own record.
void check_parent_sexes(Checks& c, const Store& st) {
  int64_t sires = 0, dams = 0, female_sires = 0, male_dams = 0;
  for (int32_t r = 1; r <= st.nrec; ++r) {
    const int32_t s = st.parent(1, r), d = st.parent(2, r);
    if (s > 0) {
      ++sires;
      female_sires += st.sex(s) == 'F';
    }
    if (d > 0) {
      ++dams;
      male_dams += st.sex(d) == 'M';
    }
  }
  if (female_sires == 0 && male_dams == 0) return;
  std::string text = num(female_sires) + " of " + num(sires) + " recorded sires are female and " + num(male_dams) +
                     " of " + num(dams) + " recorded dams are male";
  // Suggests swapped columns only when more than half of both sides are wrong: 16 of 30 female
  // sires and 16 of 30 male dams, but not 16 of 30 with 2 of 30.
  if (2 * female_sires > sires && 2 * male_dams > dams) {
    text += ": are the sire and dam columns swapped? (the record is: sex, animal, sire, dam, birth date, identifier)";
  } else {
    text += ": a parent of the wrong sex is never confirmed as that parent";
  }
  c.warn(text);
}

}  // namespace

// Clears the status line first so the warning starts a line of its own, and flushes so it shows at
// once.
void Checks::warn(const std::string& text) {
  ++warnings;
  clear_status_line();
  std::fprintf(stderr, "tavrel: warning: %s\n", text.c_str());
  std::fflush(stderr);
}

// Any failing stat counts as missing; this has to run before the files are opened, since opening
// creates them.
std::vector<std::string> missing_inputs(const std::vector<const char*>& names) {
  std::vector<std::string> missing;
  for (const char* n : names) {
    struct stat sb {};
    if (::stat(n, &sb) != 0) missing.emplace_back(n);
  }
  return missing;
}

void check_missing(Checks& c, const std::vector<std::string>& missing) {
  if (missing.empty()) return;
  std::string list;
  for (const std::string& m : missing) list.append(list.empty() ? "" : ", ").append(m);
  std::string text = list + (missing.size() == 1 ? " did not exist and was" : " did not exist and were") +
                     " created empty";
  // Three or more absent inputs point to the wrong directory, so the directory is named; getcwd
  // allocates it and "." stands in when that fails.
  if (missing.size() >= 3) {
    char* cwd = ::getcwd(nullptr, 0);
    text += std::string(": is ") + (cwd != nullptr ? cwd : ".") + " the working directory?";
    std::free(cwd);
  }
  // Records hap.filled's absence for check_filled.
  for (const std::string& m : missing) c.filled_missing |= m == "hap.filled";
  c.warn(text);
}

void check_pedigree(Checks& c, const Store& st, const LateParents& late) {
  check_sexes(c, st);
  check_dates(c, st);
  if (late.count > 0) {
    c.warn(num(late.count) + " parent links were dropped because the parent does not come before its progeny (the first: " +
           trimmed_id(st, late.child) + " before its parent " + trimmed_id(st, late.parent) +
           "): sort pedigree.file so that every parent comes before its progeny");
  }
  check_parent_sexes(c, st);
}

// Nothing is said below 10 genotyped animals or when at least half have a line; the 64-bit product
// cannot overflow. With 100 genotyped, 49 lines warn and 50 do not.
void check_filled(Checks& c, const Store& st, int32_t filled_records) {
  if (st.ngeno < 10 || 2 * static_cast<int64_t>(filled_records) >= st.ngeno) return;
  if (c.filled_missing) {
    c.warn("with hap.filled missing, every genotyped animal counts as imputed only (code 0)");
    return;
  }
  c.warn("hap.filled holds " + num(filled_records) + " records for " + num(st.ngeno) +
         " genotyped animals: an animal without a line counts as imputed only (code 0)");
}

// Each test needs at least 20 recorded parents; 26 of 100 sires rejected warns (104 > 100), 25
// does not. The both test also needs 10 rejections and more than 2 %: 21 of 1000 warns.
void check_rejections(Checks& c, const CheckTally& t) {
  // Wrong recorded parents are a few in a hundred in most herd books; a quarter
  // rejected, or both parents of many animals, points to the data.
  const bool sires = t.sires >= 20 && 4 * t.sires_rejected > t.sires;
  const bool dams = t.dams >= 20 && 4 * t.dams_rejected > t.dams;
  const bool both = t.both >= 20 && t.both_rejected >= 10 && 50 * t.both_rejected > t.both;
  if (!sires && !dams && !both) return;
  std::string text = num(t.sires_rejected) + " of " + num(t.sires) + " recorded sires (" + pct(t.sires_rejected, t.sires) +
                     ") and " + num(t.dams_rejected) + " of " + num(t.dams) + " recorded dams (" +
                     pct(t.dams_rejected, t.dams) + ") with haplotypes were rejected, both parents of " +
                     num(t.both_rejected) + " of " + num(t.both) + " animals";
  // Many double rejections, or both sides high, point to the haplotype inputs; one side alone
  // points to that side's records.
  if (both || (sires && dams)) {
    text += ": are hap.found's haplotype numbers from the catalogue of this hap.list, and its animal numbers right?";
  } else {
    text += std::string(": are the recorded ") + (sires ? "sires" : "dams") +
            " right (the sire and dam columns, the animal numbers)?";
  }
  c.warn(text);
}

// Warnings alone leave the status 0; only a TAVREL_STRICT that is non-empty and not "0" turns them
// into kExitWarnings, after the summary line.
int finish_checks(const Checks& c) {
  if (c.warnings == 0) return 0;
  std::fprintf(stderr, "tavrel: %d warning%s (see above)\n", c.warnings, c.warnings == 1 ? "" : "s");
  const char* strict = std::getenv("TAVREL_STRICT");
  if (strict != nullptr && *strict != '\0' && std::string_view(strict) != "0") {
    std::fprintf(stderr, "tavrel: TAVREL_STRICT is set: a run with warnings ends with status %d\n", kExitWarnings);
    std::fflush(stderr);
    return kExitWarnings;
  }
  std::fflush(stderr);
  return 0;
}

}  // namespace tav
