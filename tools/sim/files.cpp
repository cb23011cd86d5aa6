/*
 * Writes the files that come straight from the population and catalogue: pedigree lines, the
 * population-wide list with outside calves, clone keys, the truth file and the haplotype list. Row
 * references are indices into pop.a that num_of turns into animal numbers, writing 0 for a
 * negative index. Haplotype frequencies come from the catalogue counts, so write_haplist reflects
 * only the numbers counted before it is called.
 */
#include "sim/files.h"

#include <cstdio>

#include "common/haplines.h"

namespace tsim {

namespace {

// Number of a row, 0 for none.
int32_t num_of(const Population& pop, int32_t idx) {
  return idx < 0 ? 0 : pop.a[static_cast<size_t>(idx)].num;
}

void date_text(tools::OutBuf& f, int32_t date) { f.num(date); }

}  // namespace

void write_pedigrees(const Population& pop, int32_t priors_before,
                     tools::OutBuf& pedfile, tools::OutBuf& population, tools::OutBuf& clonekeys,
                     tools::OutBuf* pedpriors) {
  std::string line;
  // Each line carries the recorded parents (rsire, rdam), not the true ones, so planted errors
  // show here. The same line goes to both pedigree outputs and, for animals born before
  // priors_before, to the priors file.
  for (const Animal& x : pop.a) {
    line.clear();
    line.push_back(x.sex);
    line.push_back(' ');
    line.append(std::to_string(x.num)).push_back(' ');
    line.append(std::to_string(num_of(pop, x.rsire))).push_back(' ');
    line.append(std::to_string(num_of(pop, x.rdam))).push_back(' ');
    line.append(std::to_string(x.date)).push_back(' ');
    line.append(animal_id(x)).push_back('\n');
    pedfile.text(line);
    population.text(line);
    if (pedpriors != nullptr && x.date < priors_before) pedpriors->text(line);
  }
  // Outside calves go to the population file only and have no identifier column. A dam outside the
  // rows is written by her own number, damnum.
  for (const OutsideRec& o : pop.outside) {
    population.ch(o.sex).ch(' ').num(o.num).ch(' ').num(num_of(pop, o.sire)).ch(' ');
    population.num(o.dam >= 0 ? num_of(pop, o.dam) : o.damnum).ch(' ');
    date_text(population, o.date);
    population.ch('\n');
  }
  // Clone groups: the key animal (code 1) and then its clones (code 2).
  for (size_t i = 0; i < pop.a.size(); ++i) {
    const Animal& x = pop.a[i];
    // A group is written only when its key animal is listed, and clone == i marks the key itself.
    if (x.clone < 0 || !pop.a[static_cast<size_t>(x.clone)].listed) continue;
    clonekeys.num(x.num).text(static_cast<size_t>(x.clone) == i ? " 1\n" : " 2\n");
  }
}

void write_truth(const SimParams& p, const Population& pop, tools::OutBuf& f) {
  f.text("# tavrel-sim truth file: seed ").num(static_cast<int64_t>(p.seed));
  f.text(", ").num(static_cast<int64_t>(pop.a.size())).text(" animals, ").num(pop.ngeno);
  f.text(" genotyped, ").num(p.autosomal).text(" autosomal and ").num(p.xsegs).text(" X-specific segments\n");
  f.text("# animal sex birth identifier truesire truedam recsire recdam code clonekey errors\n");
  f.text("# code: genotype-source code, - = no haplotypes; clonekey: key animal of the clone group, 0 = none\n");
  f.text("# errors: - or a comma-separated list of WS:sire WS:brother WS:son WS:herd WS:other\n");
  f.text("#   (wrong sire and how it relates), WD:herd WD:dam WD:sister (wrong dam), MS MD (missing\n");
  f.text("#   sire, dam), MG (sire of a dam left out: her calves lack their maternal grandsire)\n");
  for (const Animal& x : pop.a) {
    f.num(x.num).ch(' ').ch(x.sex).ch(' ').num(x.date).ch(' ').text(animal_id(x)).ch(' ');
    f.num(num_of(pop, x.sire)).ch(' ').num(num_of(pop, x.dam)).ch(' ');
    f.num(num_of(pop, x.rsire)).ch(' ').num(num_of(pop, x.rdam)).ch(' ');
    if (x.code < 0) {
      f.ch('-');
    } else {
      f.num(x.code);
    }
    // num_of gives 0 for an animal in no clone group, matching the header's 0 = none.
    f.ch(' ').num(num_of(pop, x.clone)).ch(' ');
    if (x.err == 0) {
      f.ch('-');
    } else {
      bool first = true;
      // Bit b of err selects kErrNames[b], so with bits 0 and 2 set the first and third names are
      // printed with a comma between them.
      for (int b = 0; b < kErrKinds; ++b) {
        if ((x.err >> b) & 1U) {
          if (!first) f.ch(',');
          f.text(kErrNames[b]);
          first = false;
        }
      }
    }
    f.ch('\n');
  }
}

void write_haplist(const Catalogue& cat, tools::OutBuf& f) {
  f.text("1\n   hapfreq   totfreq      hap#chrblk segment   locus length alleles (tavrel-sim)\n");
  std::string alleles;
  for (int32_t s = 0; s < cat.segs(); ++s) {
    const Segment& sg = cat.seg(s);
    uint64_t total = 0;
    for (uint32_t c : sg.count) total += c;
    double cum = 0.0;
    for (int32_t h = 1; h <= sg.size(); ++h) {
      // The catalogue lists the haplotypes seen among the genotyped animals.
      if (sg.count[static_cast<size_t>(h - 1)] == 0) continue;
      // Frequency is the haplotype's share of all numbers counted in this segment, and cum
      // restarts for each segment. Counts {3, 0, 1} give 0.75 (cum 0.75) for haplotype 1, skip 2,
      // then 0.25 (cum 1.0) for 3.
      const double freq = total == 0 ? 0.0 : static_cast<double>(sg.count[static_cast<size_t>(h - 1)]) / static_cast<double>(total);
      cum += freq;
      alleles.assign(static_cast<size_t>(sg.len), '1');
      for (int i = 0; i < sg.len; ++i) {
        if (sg.allele(static_cast<hap16>(h), i)) alleles[static_cast<size_t>(i)] = '2';
      }
      tools::haplist_line(f, freq, cum, h, sg.chrom, s + 1, sg.locus, sg.len, alleles);
    }
  }
}

void write_xseg(const Catalogue& cat, tools::OutBuf& f) {
  // The number is 1-based: with 570 autosomal segments the first X-specific one is 571.
  f.text("first X-specific segment\n").num(cat.autosomal() + 1).ch('\n');
}

}  // namespace tsim
