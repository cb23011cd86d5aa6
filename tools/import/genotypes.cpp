/*
 * Reads the phased VCF in blocks and passes each usable biallelic SNP to a Segmenter, which groups
 * markers into segments and numbers the haplotypes of the samples that have a pedigree record.
 * Segment ranges come from the earlier import when there is one, otherwise from a segments file,
 * or are left empty for the Segmenter. After reading, the segments are ordered either as in the
 * earlier import via fit_earlier, or autosomal first and X-specific after. Unknown haplotypes are
 * then logged per animal.
 */
#include "import/genotypes.h"

#include <chrono>
#include <cstdio>

#include "import/errors.h"
#include "import/segments.h"
#include "import/vcfread.h"

namespace timp {

namespace {

constexpr size_t kBlock = 256;  // records read, then decoded in parallel

std::string site_name(const VcfSite& s, const VcfReader& vr) {
  return s.chrom + ":" + std::to_string(s.pos) + " (" + vr.where(s.number) + ")";
}

// The used samples (those with a pedigree record) and each sample's sex.
std::vector<int32_t> match_samples(const VcfReader& vr, const Herd& h, ImportLog& log, Genotypes& g,
                                   std::vector<uint8_t>& male) {
  // `used` holds VCF column indexes. g.numbers and g.imputed are filled in the same order, so
  // their index k is the k-th used sample.
  std::vector<int32_t> used;
  std::vector<uint8_t> in_vcf(h.ped.recs.size(), 0);
  male.assign(vr.samples().size(), 0);
  for (size_t i = 0; i < vr.samples().size(); ++i) {
    const int32_t r = h.ped.find(vr.samples()[i]);
    if (r == 0) {
      log.add("VCF samples without a pedigree record (not used)", vr.path() + ": sample " + vr.samples()[i]);
      continue;
    }
    const size_t k = static_cast<size_t>(r - 1);
    // Any sex other than 'F' counts as male. Columns without a pedigree record keep 0.
    male[i] = h.ped.recs[k].sex != 'F';
    in_vcf[k] = 1;
    used.push_back(static_cast<int32_t>(i));
    g.numbers.push_back(h.num[k]);
    g.imputed.push_back(h.imputed[k]);
  }
  // Pedigree animals expected to have genotypes, through the genotyped column or the lists, but
  // absent from the VCF are logged, not rejected.
  for (size_t k = 0; k < in_vcf.size(); ++k) {
    if (h.expect_typed[k] && !in_vcf[k]) {
      log.add("genotyped animals of the pedigree absent from the VCF", h.ped.path + ":" + std::to_string(h.ped.recs[k].line) +
                                                                           ": " + h.ped.recs[k].id);
    }
  }
  if (used.empty()) throw InputError(vr.path() + ": no sample of the VCF has a record in " + h.ped.path);
  return used;
}

void log_unknowns(const UnknownTally& t, const Genotypes& g, const Herd& h, double max_share, ImportLog& log) {
  const double nseg = static_cast<double>(g.segs.size());
  int64_t missing = 0, unphased = 0, haploid = 0;
  // The totals include every used sample; only samples with unknown segments get a line of their
  // own.
  for (size_t k = 0; k < t.segs.size(); ++k) {
    missing += t.missing[k];
    unphased += t.unphased[k];
    haploid += t.haploid[k];
    if (t.segs[k] == 0) continue;
    // Animal number n is orig[n - 1].
    const std::string id = h.animals.orig[static_cast<size_t>(g.numbers[k] - 1)];
    const std::string what = id + ": " + std::to_string(t.segs[k]) + " of " + std::to_string(g.segs.size()) +
                             " segments with an unknown haplotype (missing alleles " + std::to_string(t.missing[k]) +
                             ", unphased heterozygous " + std::to_string(t.unphased[k]) + ", haploid " +
                             std::to_string(t.haploid[k]) + ")";
    log.add("animals with unknown haplotypes (number 0 in those segments)", what);
    // With max_share 0.1 and 200 segments, an animal is logged here when more than 20 of its
    // segments are unknown.
    if (static_cast<double>(t.segs[k]) > max_share * nseg) log.add("animals above the share of unknown segments", what);
  }
  log.add_count("missing alleles (haplotype unknown in that segment)", missing, "");
  log.add_count("unphased heterozygous genotypes (both haplotypes unknown in that segment)", unphased, "");
  log.add_count("haploid genotypes outside a male's X (both haplotypes unknown in that segment)", haploid, "");
}

}  // namespace

Genotypes read_genotypes(const ImportOptions& o, const Herd& h, const Earlier* earlier, ImportLog& log) {
  Genotypes g;
  VcfReader vr(o.vcf, o.threads);
  std::vector<uint8_t> male;
  std::vector<int32_t> used = match_samples(vr, h, log, g, male);
  std::vector<SegmentRange> ranges;
  // The earlier import's ranges take precedence over a segments file, so both imports cut the
  // markers the same way.
  if (earlier != nullptr) {
    ranges = earlier->ranges;
  } else if (!o.segments.empty()) {
    ranges = read_segment_file(o.segments, log);
  }
  Segmenter seg(o.vcf, o.markers, std::move(ranges), o.chroms, std::move(used), log);

  std::vector<VcfSite> block;
  int64_t het = 0, phased = 0;
  auto last = std::chrono::steady_clock::now();
  // Only the first n entries of `block` are this block's sites; a return of 0 ends the file.
  while (const size_t n = vr.next_block(block, kBlock, male, o.chroms)) {
    for (size_t i = 0; i < n; ++i) {
      VcfSite& s = block[i];
      if (s.kind == SiteKind::kMultiAllelic) {
        log.add("multi-allelic sites passed over", site_name(s, vr));
      } else if (s.kind == SiteKind::kNotSnp) {
        log.add("sites that are not biallelic SNPs passed over", site_name(s, vr));
      } else if (s.kind == SiteKind::kNoGenotypes) {
        log.add("sites without GT genotypes passed over", site_name(s, vr));
      } else if (ChromRules::unused(s.chrom)) {
        log.add("Y and mitochondrial markers passed over", site_name(s, vr));
      } else {
        het += s.het;
        phased += s.phased_het;
        seg.add(s, vr);
      }
    }
    g.records += static_cast<int64_t>(n);
    // The counts run over the whole file so far. The read stops once heterozygous calls have been
    // seen and none was phased, and it never stops after one phased heterozygote has appeared.
    if (het > 0 && phased == 0) {
      throw InputError(o.vcf + ": the genotypes are not phased (GT written with '/', not '|'); phase them first");
    }
    const auto now = std::chrono::steady_clock::now();
    // Progress is checked only at block ends, and printed at most once every five seconds.
    if (!o.quiet && now - last > std::chrono::seconds(5)) {
      std::fprintf(stderr, "tavrel-import: %lld records read, %zu segments\n", static_cast<long long>(g.records), seg.segments().size());
      last = now;
    }
  }
  // finish must come before take_segments, so that segments still open at the end are counted.
  seg.finish();
  g.segs = seg.take_segments();
  g.markers = seg.markers();
  if (earlier != nullptr) {
    // The earlier import sets both the order and first_x; fit_earlier throws when a range got no
    // markers.
    fit_earlier(*earlier, o.vcf, g.segs, g.order, g.first_x);
  } else {
    if (g.segs.empty()) throw InputError(o.vcf + ": no usable marker (biallelic SNPs with GT genotypes)");
    for (size_t s = 0; s < g.segs.size(); ++s) {
      if (!g.segs[s].xspec) g.order.push_back(s);
    }
    // first_x is the number of autosomal segments plus one: with 30 autosomal and 2 X-specific
    // segments it is 31, and with none X-specific it points one past the last segment.
    g.first_x = static_cast<int32_t>(g.order.size()) + 1;
    for (size_t s = 0; s < g.segs.size(); ++s) {
      if (g.segs[s].xspec) g.order.push_back(s);
    }
  }
  // Logged after the order is fixed; the share is measured against all segments, X-specific ones
  // included.
  log_unknowns(seg.tally(), g, h, o.max_unknown, log);
  return g;
}

}  // namespace timp
