/*
 * Writes PLINK 1 text output: a map with one line per allele position and, per animal, a ped line
 * built directly into a reused string.
 */
#include "sim/plink.h"

#include <charconv>
#include <cstring>

namespace tsim {

void write_plink_map(const Catalogue& cat, tools::OutBuf& f) {
  char id[32];
  for (int32_t s = 0; s < cat.segs(); ++s) {
    const Segment& sg = cat.seg(s);
    const bool x = s >= cat.autosomal();
    const auto r = std::to_chars(id, id + sizeof id, s + 1);
    *r.ptr = '_';
    char* const pos = r.ptr + 1;
    for (int i = 0; i < sg.len; ++i) {
      if (x) {
        f.ch('X');
      } else {
        f.num(sg.chrom);
      }
      const char* e = std::to_chars(pos, id + sizeof id, i + 1).ptr;
      f.text(" s").text(std::string_view(id, static_cast<size_t>(e - id))).text(" 0 ");
      f.num(sg.locus + i).ch('\n');
    }
  }
}

void plink_ped_line(const Catalogue& cat, const Animal& x, const hap16* w1, const hap16* w2, std::string& line) {
  // " a b" for the allele pair (a, b), indexed by a + 2 * b.
  static constexpr char kPair[4][4] = {{' ', '1', ' ', '1'}, {' ', '2', ' ', '1'},
                                       {' ', '1', ' ', '2'}, {' ', '2', ' ', '2'}};
  size_t loci = 0;
  for (int32_t s = 0; s < cat.segs(); ++s) loci += static_cast<size_t>(cat.seg(s).len);
  // Each position takes four characters; 48 covers the fields before the first one, and the final
  // resize trims the unused tail.
  line.resize(48 + 4 * loci);
  char* b = line.data();
  char* const end = b + line.size();
  *b++ = '0';
  *b++ = ' ';
  b = std::to_chars(b, end, x.num).ptr;
  std::memcpy(b, " 0 0 ", 5);
  b += 5;
  *b++ = x.sex == 'F' ? '2' : '1';
  std::memcpy(b, " -9", 3);
  b += 3;
  for (int32_t s = 0; s < cat.segs(); ++s) {
    const Segment& sg = cat.seg(s);
    const uint64_t* p = sg.str(w1[s]);
    const uint64_t* q = sg.str(w2[s]);
    for (int i = 0; i < sg.len; ++i) {
      // Bit i comes from word i >> 6 of each allele string, with w1's bit as the low bit of k.
      // Allele 1 in w1 and allele 2 in w2 give k = 2, which writes " 1 2".
      const unsigned k = static_cast<unsigned>((p[i >> 6] >> (i & 63)) & 1U) |
                         static_cast<unsigned>(((q[i >> 6] >> (i & 63)) & 1U) << 1);
      std::memcpy(b, kPair[k], 4);
      b += 4;
    }
  }
  *b++ = '\n';
  line.resize(static_cast<size_t>(b - line.data()));
}

}  // namespace tsim
