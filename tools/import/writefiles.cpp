/*
 * Writes the import's text files through a tools::OutBuf, one function per file, each given only
 * the numbers, segments or lists that file needs. Identifiers are looked up in Animals at animal
 * number minus one, and the segment writers take `order`, indices into the segment vector, so
 * hap.list, segments.txt and hap.found list segments alike when given the same order.
 */
#include "import/writefiles.h"

#include <charconv>
#include <cstdio>

#include "common/haplines.h"

namespace timp {

void write_pedigree_file(tools::OutBuf& f, const Pedigree& p, const std::vector<int64_t>& num, const Animals& a) {
  // Row 0 is an unknown parent and is written as 0; any other parent row r is looked up as num[r -
  // 1], so parent rows count from 1 while `num` is indexed from 0.
  auto number = [&](int32_t row) { return row == 0 ? int64_t{0} : num[static_cast<size_t>(row - 1)]; };
  for (size_t i = 0; i < p.recs.size(); ++i) {
    const PedRecord& x = p.recs[i];
    f.ch(x.sex).ch(' ').num(num[i]).ch(' ').num(number(p.sire[i])).ch(' ').num(number(p.dam[i])).ch(' ');
    f.text(x.date).ch(' ').text(a.ident[static_cast<size_t>(num[i] - 1)]).ch('\n');
  }
}

void write_population(tools::OutBuf& f, const std::vector<PopRecord>& recs, const Animals& a) {
  for (const PopRecord& x : recs) {
    f.ch(x.sex).ch(' ').num(x.num).ch(' ').num(x.sire).ch(' ').num(x.dam).ch(' ').text(x.date).ch(' ');
    f.text(a.ident[static_cast<size_t>(x.num - 1)]).ch('\n');
  }
}

void write_haplist(tools::OutBuf& f, const std::vector<NumberedSegment>& segs, const std::vector<size_t>& order) {
  f.text("1\n   hapfreq   totfreq      hap#chrblk segment   locus length alleles (tavrel-import)\n");
  // Loci run on through all segments in output order: a first segment of 5 markers starts at locus
  // 1, the next at 6.
  int64_t locus = 1;
  for (size_t k = 0; k < order.size(); ++k) {
    const NumberedSegment& s = segs[order[k]];
    uint64_t total = 0;
    for (uint32_t c : s.count) total += c;
    double cum = 0.0;
    for (size_t h = 0; h < s.count.size(); ++h) {
      // An earlier import's haplotype that no sample carries now stays, with frequency 0.
      const double freq = total == 0 ? 0.0 : static_cast<double>(s.count[h]) / static_cast<double>(total);
      // The running frequency within a segment reaches about 1 at its last haplotype when any
      // sample carries one.
      cum += freq;
      // Haplotypes are numbered from 1 within the segment, and the segment's number is its place
      // in `order` plus 1, not its index in `segs`.
      tools::haplist_line(f, freq, cum, static_cast<int64_t>(h + 1), s.chrom, static_cast<int32_t>(k + 1), locus, s.len,
                          s.alleles[h]);
    }
    locus += s.len;
  }
}

void write_xseg(tools::OutBuf& f, int32_t first_x) { f.text("first X-specific segment\n").num(first_x).ch('\n'); }

void write_segments(tools::OutBuf& f, const std::vector<NumberedSegment>& segs, const std::vector<size_t>& order) {
  f.text("# segments of hap.list in order: chromosome, first and last position, markers, and a fingerprint of\n"
         "# the markers' positions and bases (tavrel-import)\n");
  char key[24];
  for (size_t k : order) {
    const NumberedSegment& s = segs[k];
    // The fingerprint is written as 16 lowercase hex digits with leading zeros; 24 bytes hold them
    // and the terminator.
    std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(s.key));
    f.text(s.chrom_name).ch(' ').num(s.first).ch(' ').num(s.last).ch(' ').num(s.len).ch(' ').text(key).ch('\n');
  }
}

void write_found(tools::OutBuf& f, const std::vector<NumberedSegment>& segs, const std::vector<size_t>& order,
                 const std::vector<int64_t>& numbers, bool swap) {
  f.text("1\nhaplotypes of the genotyped animals (tavrel-import)\n0 0 1 0\n");
  std::string line;
  char buf[24];
  for (size_t k = 0; k < numbers.size(); ++k) {
    for (int pnt = 1; pnt <= 2; ++pnt) {
      const size_t j = static_cast<size_t>(swap ? 2 - pnt : pnt - 1);
      line.clear();
      // Each line holds the animal number, 1 or 2 for the haplotype, 1, the count of segments,
      // then one haplotype number per segment.
      line.append(std::to_string(numbers[k])).append(pnt == 1 ? " 1 1 " : " 2 1 ").append(std::to_string(order.size()));
      for (size_t s : order) {
        line.push_back(' ');
        const auto r = std::to_chars(buf, buf + sizeof buf, segs[s].hap[2 * k + j]);
        // to_chars writes no terminator, so exactly the characters up to r.ptr are appended.
        line.append(buf, r.ptr);
      }
      line.push_back('\n');
      f.text(line);
    }
  }
}

void write_filled(tools::OutBuf& f, const std::vector<int64_t>& numbers, const std::vector<uint8_t>& imputed) {
  f.text("genotype-source codes (tavrel-import): 1 genotyped, 0 imputed only\nanimal code\n");
  for (size_t k = 0; k < numbers.size(); ++k) f.num(numbers[k]).text(imputed[k] ? " 0\n" : " 1\n");
}

void write_clonekeys(tools::OutBuf& f, const std::vector<std::vector<int64_t>>& groups) {
  for (const auto& g : groups) {
    // The first number of a group gets code 1 and the rest code 2; an empty group writes nothing.
    for (size_t i = 0; i < g.size(); ++i) f.num(g[i]).text(i == 0 ? " 1\n" : " 2\n");
  }
}

void write_ids(tools::OutBuf& f, const Animals& a) {
  f.text("number\tidentifier\toriginal\n");
  for (size_t i = 0; i < a.orig.size(); ++i) {
    f.num(static_cast<int64_t>(i + 1)).ch('\t').text(a.ident[i]).ch('\t').text(a.orig[i]).ch('\n');
  }
}

}  // namespace timp
