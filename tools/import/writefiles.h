// Writing the working directory's files from the ordered pedigree, the numbered
// segments and the lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/outbuf.h"
#include "import/numbering.h"
#include "import/pedorder.h"

namespace timp {

// Every numbered animal: rows of the pedigree first (number = row), then the animals
// only the population table holds.
struct Animals {
  std::vector<std::string> orig, ident;  // [number - 1]
};

// pedigree.file: "sex number sire dam birthdate identifier", parents before progeny;
// `num` gives each row's animal number.
void write_pedigree_file(tools::OutBuf& f, const Pedigree& p, const std::vector<int64_t>& num, const Animals& a);

// A record of ../pedigrees.txt.
struct PopRecord {
  char sex = 'U';
  int64_t num = 0, sire = 0, dam = 0;
  std::string date;
};
void write_population(tools::OutBuf& f, const std::vector<PopRecord>& recs, const Animals& a);

// hap.list (selector 1, a title, the haplotypes of each segment in number order) and
// hap.Xseg; `order` lists the segments in output order (autosomal ones first).
void write_haplist(tools::OutBuf& f, const std::vector<NumberedSegment>& segs, const std::vector<size_t>& order);
void write_xseg(tools::OutBuf& f, int32_t first_x);
// segments.txt: the segments in hap.list's order, as a segment file: chromosome, the
// positions of the first and last marker, the number of markers and their fingerprint.
void write_segments(tools::OutBuf& f, const std::vector<NumberedSegment>& segs, const std::vector<size_t>& order);

// hap.found: two lines per animal of `numbers` (the used VCF samples' animal numbers,
// in VCF order), paternal haplotype first; `swap` when the VCF's first haplotype is
// the maternal one.
void write_found(tools::OutBuf& f, const std::vector<NumberedSegment>& segs, const std::vector<size_t>& order,
                 const std::vector<int64_t>& numbers, bool swap);
// hap.filled: code 1 for every animal of `numbers`, 0 where `imputed` is set.
void write_filled(tools::OutBuf& f, const std::vector<int64_t>& numbers, const std::vector<uint8_t>& imputed);
// clone.keys: each group's key animal with code 1, then its clones with code 2.
void write_clonekeys(tools::OutBuf& f, const std::vector<std::vector<int64_t>>& groups);
// ids.tsv: number, identifier, original ID, one animal a line, with a header.
void write_ids(tools::OutBuf& f, const Animals& a);

}  // namespace timp
