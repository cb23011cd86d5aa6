// Haplotype inputs: the haplotype catalogue and first X-specific segment, the
// animals' haplotypes, homozygosity, genotype-source codes, clone groups and the
// new-animal haplotype file. Each phase writes its own console lines.
#pragma once

#include "input/textfile.h"
#include "store/store.h"
#include "text/outfile.h"

namespace tav {

// Haplotype list (two passes) and hap.Xseg; creates the haplotype tables.
void read_haplist(Store& st, TextFile& list, TextFile& xsegfile);
// hap.found and, in priors mode, hap.foundpriors (nullptr otherwise); sets ngeno.
void read_haplotypes(Store& st, TextFile& found, TextFile* foundpriors);
// Homozygous segments per genotyped index and the most homozygous animal's line.
void count_homozygosity(Store& st);
// hap.filled and, in priors mode, hap.filledpriors: genotype-source codes.
// Returns the number of records of hap.filled.
int32_t read_filled(Store& st, TextFile& filled, TextFile* filledpriors);
// NewAnimHap (priors mode): identifiers of animals with new haplotypes.
void write_newanimhap(Store& st, OutFile& newanimhap);
// clone.keys: clone groups.
void read_clonekeys(Store& st, TextFile& clonekeys);

}  // namespace tav
