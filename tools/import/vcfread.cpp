#include "import/vcfread.h"

#include <htslib/hts.h>
#include <htslib/kseq.h>
#include <htslib/kstring.h>
#include <htslib/vcf.h>
#include <omp.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "import/errors.h"

namespace timp {

struct VcfReader::Hts {
  htsFile* fp = nullptr;
  bcf_hdr_t* hdr = nullptr;
  // One slot per record of a block: the raw line (VCF) and the record.
  std::vector<kstring_t> line;
  std::vector<bcf1_t*> rec;
  std::vector<int8_t> parsed;  // 1 parsed, 0 to parse, -1 failed
  // Per thread: a copy of the header, since the parser keeps scratch memory in it.
  // Renewed after a line that made the reading thread add a tag to the header.
  std::vector<bcf_hdr_t*> thdr;
  bool stale = true;

  ~Hts() {
    for (auto& k : line) free(k.s);
    for (bcf1_t* r : rec) bcf_destroy(r);
    for (bcf_hdr_t* t : thdr) bcf_hdr_destroy(t);
    if (hdr != nullptr) bcf_hdr_destroy(hdr);
    if (fp != nullptr) hts_close(fp);
  }
  void renew_headers() {
    for (bcf_hdr_t*& t : thdr) {
      if (t != nullptr) bcf_hdr_destroy(t);
      t = bcf_hdr_dup(hdr);
    }
    stale = false;
  }
  void grow(size_t n) {
    while (rec.size() < n) {
      rec.push_back(bcf_init());
      line.push_back(kstring_t{0, 0, nullptr});
      parsed.push_back(0);
    }
  }
};

namespace {

// Whether every tag a VCF line names (contig, INFO and FORMAT keys) is in the header:
// a line with an unknown tag makes the parser add it to the header, which only the
// reading thread may do.
bool header_knows(const bcf_hdr_t* hdr, const char* s, size_t len) {
  const char* end = s + len;
  const char* f[10];
  int nf = 0;
  f[nf++] = s;
  for (const char* p = s; p < end && nf < 10; ++p) {
    if (*p == '\t') f[nf++] = p + 1;
  }
  if (nf < 10) return false;  // a short line: parsed on the reading thread, which reports it
  auto known = [&](const char* a, const char* b, int type, int hl) {
    std::string name(a, static_cast<size_t>(b - a));
    const int id = bcf_hdr_id2int(hdr, type, name.c_str());
    return type == BCF_DT_CTG ? id >= 0 : bcf_hdr_idinfo_exists(hdr, hl, id);
  };
  if (!known(f[0], f[1] - 1, BCF_DT_CTG, 0)) return false;
  // INFO: key[=value];... ("." for none); FORMAT: key:key...
  const char* a = f[7];
  const char* e = f[8] - 1;
  if (!(e - a == 1 && *a == '.')) {
    while (a < e) {
      const char* b = a;
      while (b < e && *b != ';' && *b != '=') ++b;
      if (!known(a, b, BCF_DT_ID, BCF_HL_INFO)) return false;
      while (b < e && *b != ';') ++b;
      a = b + 1;
    }
  }
  a = f[8];
  e = f[9] - 1;
  while (a < e) {
    const char* b = a;
    while (b < e && *b != ':') ++b;
    if (!known(a, b, BCF_DT_ID, BCF_HL_FMT)) return false;
    a = b + 1;
  }
  return true;
}

bool is_base(const char* a) {
  if (a[0] == '\0' || a[1] != '\0') return false;
  const char c = static_cast<char>(a[0] & ~0x20);
  return c == 'A' || c == 'C' || c == 'G' || c == 'T';
}

// Codes of one sample from its first two genotype values (`b_end`: it has one only).
inline void decode_sample(int32_t a, int32_t b, bool b_end, bool haploid_ok, uint8_t* out, VcfSite& s) {
  if (b_end) {
    if (bcf_gt_is_missing(a) || a < 0) {
      out[0] = out[1] = kMissing;
    } else if (haploid_ok) {
      out[0] = out[1] = static_cast<uint8_t>(bcf_gt_allele(a) & 1);
    } else {
      out[0] = out[1] = kHaploid;
    }
    return;
  }
  out[0] = bcf_gt_is_missing(a) || a < 0 ? kMissing : static_cast<uint8_t>(bcf_gt_allele(a) & 1);
  out[1] = bcf_gt_is_missing(b) || b < 0 ? kMissing : static_cast<uint8_t>(bcf_gt_allele(b) & 1);
  if (((out[0] | out[1]) & kUnknown) == 0 && out[0] != out[1]) {
    ++s.het;
    if (bcf_gt_is_phased(b)) {
      ++s.phased_het;
    } else {
      out[0] |= kUnphased;
      out[1] |= kUnphased;
    }
  }
}

// Decodes the GT values straight from the record's FORMAT block, whose values are
// little-endian integers of type T (`vend` pads a sample with fewer alleles).
template <class T>
void decode_gt(const bcf_fmt_t* f, T vend, size_t nsamp, const std::vector<uint8_t>& male, bool xspec, VcfSite& s) {
  const uint8_t* p = f->p;
  for (size_t j = 0; j < nsamp; ++j, p += f->size) {
    T a, b = vend;
    std::memcpy(&a, p, sizeof(T));
    if (f->n > 1) std::memcpy(&b, p + sizeof(T), sizeof(T));
    const bool b_end = b == vend;
    decode_sample(a == vend ? 0 : a, b, b_end, xspec && male[j], s.gt.data() + 2 * j, s);
  }
}

// Lines of a VCF's header as the file holds them (the parsed header may hold more).
int64_t count_header_lines(const std::string& path) {
  htsFile* fp = hts_open(path.c_str(), "r");
  if (fp == nullptr) return 0;
  kstring_t ks{0, 0, nullptr};
  int64_t n = 0;
  while (hts_getline(fp, KS_SEP_LINE, &ks) >= 0 && ks.l > 0 && ks.s[0] == '#') ++n;
  free(ks.s);
  hts_close(fp);
  return n;
}

}  // namespace

VcfReader::VcfReader(const std::string& path, int threads) : h_(std::make_unique<Hts>()), path_(path) {
  h_->fp = hts_open(path.c_str(), "r");
  if (h_->fp == nullptr) throw InputError("cannot open " + path + ": " + std::strerror(errno));
  const htsFormat* fmt = hts_get_format(h_->fp);
  if (fmt->category != variant_data || (fmt->format != vcf && fmt->format != bcf)) {
    throw InputError(path + ": not a VCF or BCF file (it should start with ##fileformat=VCF)");
  }
  text_ = fmt->format == vcf;
  if (fmt->compression == bgzf && hts_check_EOF(h_->fp) == 0) {
    throw InputError(path + ": the end-of-file marker is missing: the file is truncated");
  }
  if (threads > 1 && fmt->compression == bgzf) hts_set_threads(h_->fp, threads - 1);
  h_->hdr = bcf_hdr_read(h_->fp);
  if (h_->hdr == nullptr) throw InputError(path + ": the VCF header cannot be read");
  const int n = bcf_hdr_nsamples(h_->hdr);
  if (n <= 0) throw InputError(path + ": the file holds no samples");
  for (int i = 0; i < n; ++i) samples_.emplace_back(h_->hdr->samples[i]);
  if (text_) header_lines_ = count_header_lines(path);
  const int nt = std::max(1, omp_get_max_threads());
  h_->thdr.assign(static_cast<size_t>(nt), nullptr);
}

VcfReader::~VcfReader() = default;

std::string VcfReader::where(int64_t number) const {
  if (!text_) return "record " + std::to_string(number);
  return "line " + std::to_string(header_lines_ + number) + " (record " + std::to_string(number) + ")";
}

size_t VcfReader::next_block(std::vector<VcfSite>& out, size_t max, const std::vector<uint8_t>& male,
                             const ChromRules& chroms) {
  Hts& h = *h_;
  h.grow(max);
  size_t n = 0;
  for (; n < max; ++n) {
    int rc;
    if (text_) {
      kstring_t& ks = h.line[n];
      ks.l = 0;
      rc = hts_getline(h.fp, KS_SEP_LINE, &ks);
      if (rc >= 0 && ks.l == 0) {
        --n;
        continue;
      }
      h.parsed[n] = 0;
      if (rc >= 0 && !header_knows(h.hdr, ks.s, ks.l)) {
        h.parsed[n] = vcf_parse(&ks, h.hdr, h.rec[n]) == 0 ? 1 : -1;
        h.stale = true;
      }
    } else {
      rc = bcf_read(h.fp, h.hdr, h.rec[n]);
      h.parsed[n] = rc == 0 ? 1 : 0;
    }
    if (rc == -1) break;
    if (rc < -1) {
      throw InputError(path_ + ": cannot read past " + where(records_ + static_cast<int64_t>(n)) +
                       ": the file is truncated or damaged");
    }
  }
  if (out.size() < n) out.resize(n);
  if (h.stale) h.renew_headers();
  const int64_t base = records_;
  const size_t nsamp = samples_.size();
  const int gtid = bcf_hdr_id2int(h.hdr, BCF_DT_ID, "GT");
#pragma omp parallel for schedule(dynamic, 1)
  for (size_t i = 0; i < n; ++i) {
    VcfSite& s = out[i];
    s.number = base + static_cast<int64_t>(i) + 1;
    s.het = s.phased_het = 0;
    bcf1_t* r = h.rec[i];
    const size_t t = static_cast<size_t>(omp_get_thread_num());
    if (h.parsed[i] == 0) h.parsed[i] = vcf_parse(&h.line[i], h.thdr[t], r) == 0 ? 1 : -1;
    if (h.parsed[i] < 0) continue;
    bcf_unpack(r, BCF_UN_ALL);
    s.chrom = bcf_seqname_safe(h.hdr, r);
    s.pos = r->pos + 1;
    if (r->n_allele > 2) {
      s.kind = SiteKind::kMultiAllelic;
      continue;
    }
    if (r->n_allele != 2 || !is_base(r->d.allele[0]) || !is_base(r->d.allele[1])) {
      s.kind = SiteKind::kNotSnp;
      continue;
    }
    const bcf_fmt_t* f = bcf_get_fmt_id(r, gtid);
    if (f == nullptr || f->n < 1 || !(f->type == BCF_BT_INT8 || f->type == BCF_BT_INT16 || f->type == BCF_BT_INT32)) {
      s.kind = SiteKind::kNoGenotypes;
      continue;
    }
    s.kind = SiteKind::kSnp;
    s.ref = r->d.allele[0][0];
    s.alt = r->d.allele[1][0];
    const bool xspec = chroms.x_specific(s.chrom, s.pos);
    s.gt.resize(2 * nsamp);
    if (f->type == BCF_BT_INT8) {
      decode_gt<int8_t>(f, bcf_int8_vector_end, nsamp, male, xspec, s);
    } else if (f->type == BCF_BT_INT16) {
      decode_gt<int16_t>(f, bcf_int16_vector_end, nsamp, male, xspec, s);
    } else {
      decode_gt<int32_t>(f, bcf_int32_vector_end, nsamp, male, xspec, s);
    }
  }
  for (size_t i = 0; i < n; ++i) {
    if (h.parsed[i] < 0) throw InputError(path_ + ": " + where(base + static_cast<int64_t>(i) + 1) + ": not a valid VCF record");
  }
  records_ += static_cast<int64_t>(n);
  return n;
}

}  // namespace timp
