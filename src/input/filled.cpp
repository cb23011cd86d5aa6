// Genotype-source codes from hap.filled and, in a rerun, hap.filledpriors. Only the
// first two values of a line are used: animal and code. The code's low eight bits
// are kept as a signed value, so codes 1..127 count as genotyped.
#include "input/freeform.h"
#include "input/hapinput.h"
#include "input/lookup.h"
#include "text/console.h"
#include "base/fail.h"

namespace tav {

namespace {

int8_t low_byte(int32_t code) { return static_cast<int8_t>(static_cast<uint8_t>(code & 0xff)); }

// Reads every record after the two title lines; calls take(g, code) for each.
// Returns the number of records.
template <class Take>
int32_t read_codes(Store& st, TextFile& f, const char* missing_text, Take take) {
  if (!f.skip() || !f.skip()) return 0;
  int32_t anim = 0, code = 0;
  const FreeField fields[2] = {FreeField::integer(&anim), FreeField::integer(&code)};
  int32_t count = 0;
  while (read_record(f, fields, 2)) {
    count_record(f, count);
    const int32_t row = find_row(st, anim);
    if (row == 0) fail(13, FreeLine().text("Pedigree not found for animal in hap.filled!").num(anim).s);
    const int32_t g = st.genoidx(row);
    if (g == 0 && code != 0) fail(14, FreeLine().text(missing_text).num(anim).s);
    // g = 0 (code 0, no haplotypes) lands in entry 0, which belongs to no animal.
    take(st.typed[static_cast<size_t>(g)], code);
  }
  return count;
}

}  // namespace

int32_t read_filled(Store& st, TextFile& filled, TextFile* filledpriors) {
  const int32_t count = read_codes(st, filled, "hap.found missing for animal in hap.filled!",
                                   [](int8_t& typed, int32_t code) { typed = low_byte(code); });
  say(FreeLine().num(count).text(" records read from hap.filled (unit 27)"));
  say_empty();
  if (filledpriors == nullptr) return count;
  say_empty();
  say_text("Read hap.filledpriors");
  say_empty();
  // A nonzero code of this run stays.
  read_codes(st, *filledpriors, "hap.found missing for animal in hap.filledpriors!",
             [](int8_t& typed, int32_t code) {
               if (typed == 0) typed = low_byte(code);
             });
  return count;
}

}  // namespace tav
