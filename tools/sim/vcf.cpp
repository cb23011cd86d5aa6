/*
 * Writes the --vcf export: a VCF of phased genotypes for the animals gathered in VcfHaps, followed
 * by pedigree and population CSV tables, the imputed list, the clone groups and the segment
 * bounds. VcfSink decides the VCF format: BGZF-compressed .vcf.gz when built with htslib, plain
 * .vcf otherwise. The header comes first, then one record per allele position, with samples in the
 * order of haps.animal. The tables are written only after the VCF has closed without error, and
 * the first failure stops the work with its message in err.
 */
#include "sim/vcf.h"

#include <cstdio>

#include "common/outbuf.h"

#ifdef TAVREL_HAVE_HTS
#include <htslib/bgzf.h>
#endif

namespace tsim {

namespace {

// Text sink of the VCF: BGZF through htslib when there is one, plain text otherwise.
class VcfSink {
 public:
  bool open(const std::string& prefix, std::string& err) {
#ifdef TAVREL_HAVE_HTS
    path_ = prefix + ".vcf.gz";
    fp_ = bgzf_open(path_.c_str(), "w");
    if (fp_ == nullptr) {
      err = "cannot create " + path_;
      return false;
    }
    // Gives the compressor 2 worker threads.
    bgzf_mt(fp_, 2, 256);
    return true;
#else
    if (!out_.open(prefix + ".vcf")) {
      err = out_.error();
      return false;
    }
    return true;
#endif
  }
  void put(const std::string& s) {
#ifdef TAVREL_HAVE_HTS
    // ok_ stays false after the first short write, so later writes are skipped and the failure is
    // reported once, at close.
    if (ok_ && bgzf_write(fp_, s.data(), s.size()) != static_cast<ssize_t>(s.size())) ok_ = false;
#else
    out_.text(s);
#endif
  }
  bool close(std::string& err) {
#ifdef TAVREL_HAVE_HTS
    // The stream is closed even after a failed write, and a failed close also counts as a write
    // failure.
    if (bgzf_close(fp_) != 0) ok_ = false;
    if (!ok_) err = "write failed on " + path_;
    return ok_;
#else
    if (!out_.close()) err = out_.error();
    return err.empty();
#endif
  }

 private:
#ifdef TAVREL_HAVE_HTS
  BGZF* fp_ = nullptr;
  std::string path_;
  bool ok_ = true;
#else
  tools::OutBuf out_;
#endif
};

// Segments from index autosomal() onward are named X; the rest use their segment's chrom number.
std::string chrom_name(const Catalogue& cat, int32_t s) {
  return s >= cat.autosomal() ? std::string("X") : std::to_string(cat.seg(s).chrom);
}

// Splits a yyyymmdd integer, so 20240315 becomes "2024-03-15".
std::string dashed(int32_t date) {
  char b[16];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", date / 10000, date / 100 % 100, date % 100);
  return b;
}

// Identifier of an animal outside pedigree.file: OUT plus its number padded to 9 digits, so 42
// gives OUT000000042.
std::string outside_id(int32_t num) {
  char b[16];
  std::snprintf(b, sizeof b, "OUT%09d", num);
  return b;
}

void write_header(VcfSink& out, const Population& pop, const Catalogue& cat, const VcfHaps& haps) {
  std::string h = "##fileformat=VCFv4.2\n##source=tavrel-sim\n";
  for (int32_t s = 0; s < cat.segs(); ++s) {
    // Writes one contig line per chromosome, at the last segment of each run with the same name.
    // The length is that segment's last position, locus + len - 1.
    if (s + 1 < cat.segs() && chrom_name(cat, s + 1) == chrom_name(cat, s)) continue;
    const Segment& sg = cat.seg(s);
    h += "##contig=<ID=" + chrom_name(cat, s) + ",length=" + std::to_string(sg.locus + sg.len - 1) + ">\n";
  }
  h += "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n";
  h += "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
  for (int32_t a : haps.animal) h += "\t" + animal_id(pop.a[static_cast<size_t>(a)]);
  h += "\n";
  out.put(h);
}

// Writes one record per allele of each segment, with ID s<segment>_<allele> counted from 1 and the
// allele value written as the GT digit. Each animal's haplotypes are stored as 2 * segs entries:
// the first segs are one haplotype and the next segs the other.
void write_records(VcfSink& out, const Population& pop, const Catalogue& cat, const VcfHaps& haps) {
  const size_t n = haps.animal.size();
  const size_t segs = static_cast<size_t>(cat.segs());
  std::string line;
  for (int32_t s = 0; s < cat.segs(); ++s) {
    const Segment& sg = cat.seg(s);
    const std::string chrom = chrom_name(cat, s);
    const bool x = s >= cat.autosomal();
    for (int i = 0; i < sg.len; ++i) {
      line = chrom + "\t" + std::to_string(sg.locus + i) + "\ts" + std::to_string(s + 1) + "_" + std::to_string(i + 1) +
             "\tA\tG\t.\tPASS\t.\tGT";
      for (size_t k = 0; k < n; ++k) {
        const hap16* h = haps.hap.data() + k * 2 * segs;
        const char a = static_cast<char>('0' + sg.allele(h[s], i));
        const char b = static_cast<char>('0' + sg.allele(h[segs + static_cast<size_t>(s)], i));
        line.push_back('\t');
        line.push_back(a);
        // On X segments, any animal not marked 'F' gets a single haploid allele with no phase
        // separator.
        if (x && pop.a[static_cast<size_t>(haps.animal[k])].sex != 'F') continue;
        line.push_back('|');
        line.push_back(b);
      }
      line.push_back('\n');
      out.put(line);
    }
  }
}

// Index -1 (no parent) is written as "0".
std::string id_of(const Population& pop, int32_t idx) {
  return idx < 0 ? std::string("0") : animal_id(pop.a[static_cast<size_t>(idx)]);
}

bool write_tables(const std::string& prefix, const Population& pop, const Catalogue& cat, std::string& err) {
  tools::OutBuf ped, popf, imp, clones, segs;
  // All five files are opened before anything is written, and an open failure returns at once.
  for (auto [f, ext] : {std::pair{&ped, ".pedigree.csv"}, {&popf, ".population.csv"}, {&imp, ".imputed.txt"},
                        {&clones, ".clones.txt"}, {&segs, ".segments.txt"}}) {
    if (!f->open(prefix + ext)) {
      err = f->error();
      return false;
    }
  }
  const std::string head = "animal,sire,dam,sex,birth_date\n";
  ped.text(head);
  popf.text(head);
  bool any_group = false;
  // Each pedigree.file animal, with its recorded parents, goes into both tables; the population
  // table also gets the outside records afterwards.
  for (size_t i = 0; i < pop.a.size(); ++i) {
    const Animal& x = pop.a[i];
    const std::string rec = animal_id(x) + "," + id_of(pop, x.rsire) + "," + id_of(pop, x.rdam) + "," + x.sex + "," +
                            dashed(x.date) + "\n";
    ped.text(rec);
    popf.text(rec);
    // Animals with genotype-source code 0 are listed, one per line, in the imputed file.
    if (x.code == 0) imp.text(animal_id(x)).ch('\n');
    // Rows keep a clone group together, its key animal first.
    if (x.clone < 0 || !pop.a[static_cast<size_t>(x.clone)].listed) continue;
    // Each group's key animal starts a new line, and its members follow on that line separated by
    // spaces. For example, key K with members M1 and M2 gives "K M1 M2".
    if (static_cast<size_t>(x.clone) == i) {
      if (any_group) clones.ch('\n');
      any_group = true;
    } else {
      clones.ch(' ');
    }
    clones.text(animal_id(x));
  }
  // Ends the last group's line.
  if (any_group) clones.ch('\n');
  for (const OutsideRec& o : pop.outside) {
    // The dam is an in-population animal when there is one, otherwise an OUT identifier built from
    // damnum, otherwise "0".
    const std::string dam = o.dam >= 0 ? id_of(pop, o.dam) : o.damnum > 0 ? outside_id(o.damnum) : "0";
    popf.text(outside_id(o.num) + "," + id_of(pop, o.sire) + "," + dam + "," + o.sex + "," + dashed(o.date) + "\n");
  }
  for (int32_t s = 0; s < cat.segs(); ++s) {
    const Segment& sg = cat.seg(s);
    // One line per segment: chromosome, first position and last position.
    segs.text(chrom_name(cat, s)).ch(' ').num(sg.locus).ch(' ').num(sg.locus + sg.len - 1).ch('\n');
  }
  // Each file is closed, and the first close failure returns its error.
  for (tools::OutBuf* f : {&ped, &popf, &imp, &clones, &segs}) {
    if (!f->close()) {
      err = f->error();
      return false;
    }
  }
  return true;
}

}  // namespace

bool write_vcf_export(const std::string& prefix, const Population& pop, const Catalogue& cat, const VcfHaps& haps,
                      std::string& err) {
  VcfSink out;
  if (!out.open(prefix, err)) return false;
  write_header(out, pop, cat, haps);
  write_records(out, pop, cat, haps);
  if (!out.close(err)) return false;
  return write_tables(prefix, pop, cat, err);
}

}  // namespace tsim
