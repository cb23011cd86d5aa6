/*
 * Builds and grows a per-segment catalogue of haplotype allele strings. build lays out the
 * chromosomes and breeds each segment's founder strings by small mutations, draw samples founders
 * by frequency, and crossover splices two strings. Every new string goes through find_or_add,
 * which keeps the strings in `bits` and indexes them in an open-addressing hash table, so equal
 * strings always share one number.
 */
#include "sim/catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace tsim {

namespace {

uint64_t hash_str(const uint64_t* w, int words) {
  uint64_t h = 0x9e3779b97f4a7c15ULL;
  for (int i = 0; i < words; ++i) {
    uint64_t x = h ^ w[i];
    h = tools::splitmix64(x);
  }
  return h;
}

}  // namespace

void Catalogue::build(const SimParams& p, tools::Rng& rng) {
  autosomal_ = p.autosomal;
  const int32_t segs = p.autosomal + p.xsegs;
  seg_.assign(static_cast<size_t>(segs), Segment{});
  const int nchrom = std::min(29, p.autosomal);
  chrom_start_.clear();
  // Autosomal segments are split evenly over up to 29 chromosomes (for example, 58 segments give
  // starts 0, 2, 4, …), and X segments form one more chromosome.
  for (int c = 0; c < nchrom; ++c) chrom_start_.push_back(static_cast<int32_t>(static_cast<int64_t>(c) * p.autosomal / nchrom));
  if (p.xsegs > 0) chrom_start_.push_back(p.autosomal);
  chrom_start_.push_back(segs);

  int32_t locus = 1;
  size_t c = 0;
  for (int32_t s = 0; s < segs; ++s) {
    while (c + 1 < chrom_start_.size() && chrom_start_[c + 1] <= s) ++c;
    Segment& sg = seg_[static_cast<size_t>(s)];
    sg.chrom = static_cast<int32_t>(c) + 1;
    // The length falls within 3/4 to 5/4 of seglen, with a floor of 4 and a cap of 9999; for
    // example, seglen 100 gives 75 to 125.
    const int lo = std::max(4, p.seglen * 3 / 4), hi = std::max(lo, p.seglen * 5 / 4);
    sg.len = std::min(9999, rng.range(lo, hi));
    sg.words = (sg.len + 63) / 64;
    sg.locus = locus;
    locus += sg.len;
    sg.table.assign(64, 0);
    // Founder strings: each one a copy of an earlier (mostly a common) one with one to
    // three alleles changed; the first is random.
    const int want = rng.range(30, 150);
    std::vector<uint64_t> str(static_cast<size_t>(sg.words));
    for (int w = 0; w < sg.words; ++w) str[static_cast<size_t>(w)] = rng.next();
    // Bits past len in the last word are cleared, so that equal strings hash and compare equal.
    // For example, len 100 keeps the low 36 bits.
    const uint64_t tail = sg.len % 64 == 0 ? ~0ULL : (1ULL << (sg.len % 64)) - 1;
    str.back() &= tail;
    find_or_add(s, str.data(), 0);
    for (int tries = 0; sg.size() < want && tries < 20 * want; ++tries) {
      const double u = rng.unit();
      // Squaring u skews the source toward low numbers, the earliest strings, within 1..size.
      const hap16 src = static_cast<hap16>(1 + static_cast<int>(u * u * sg.size()));
      std::memcpy(str.data(), sg.str(src), sizeof(uint64_t) * static_cast<size_t>(sg.words));
      const int flips = rng.range(1, 3);
      for (int f = 0; f < flips; ++f) {
        const int i = rng.range(0, sg.len - 1);
        str[static_cast<size_t>(i >> 6)] ^= 1ULL << (i & 63);
      }
      find_or_add(s, str.data(), src);
    }
    if (sg.size() >= 2) sg.similar[0] = 2;
    sg.nbase = sg.size();
    sg.cum.resize(static_cast<size_t>(sg.nbase));
    double total = 0.0;
    // Weights of 1/h make number 1 the most common. For example, nbase 3 gives normalised
    // cumulative values 0.545, 0.818 and 1.
    for (int h = 1; h <= sg.nbase; ++h) {
      total += 1.0 / static_cast<double>(h);
      sg.cum[static_cast<size_t>(h - 1)] = total;
    }
    for (double& x : sg.cum) x /= total;
  }
}

hap16 Catalogue::draw(int s, tools::Rng& rng) const {
  const Segment& sg = seg(s);
  const double u = rng.unit();
  const auto it = std::upper_bound(sg.cum.begin(), sg.cum.end(), u);
  // The clamp covers a u that the rounded last cumulative value does not exceed.
  const auto k = std::min<std::ptrdiff_t>(it - sg.cum.begin(), sg.nbase - 1);
  return static_cast<hap16>(k + 1);
}

void Catalogue::rehash(Segment& sg) {
  // Doubling keeps the size a power of two, so the mask works; every string is then reinserted by
  // linear probing.
  sg.table.assign(sg.table.size() * 2, 0);
  const size_t mask = sg.table.size() - 1;
  for (int32_t h = 1; h <= sg.size(); ++h) {
    size_t i = hash_str(sg.str(static_cast<hap16>(h)), sg.words) & mask;
    while (sg.table[i] != 0) i = (i + 1) & mask;
    sg.table[i] = static_cast<hap16>(h);
  }
}

hap16 Catalogue::find_or_add(int s, const uint64_t* str, hap16 similar) {
  Segment& sg = seg(s);
  const size_t bytes = sizeof(uint64_t) * static_cast<size_t>(sg.words);
  size_t mask = sg.table.size() - 1;
  size_t i = hash_str(str, sg.words) & mask;
  for (; sg.table[i] != 0; i = (i + 1) & mask) {
    if (std::memcmp(sg.str(sg.table[i]), str, bytes) == 0) return sg.table[i];
  }
  // A return of 0 means the segment is full, and crossover then falls back to `a`.
  if (sg.size() >= kMaxHapNumber) return 0;
  sg.bits.insert(sg.bits.end(), str, str + sg.words);
  const hap16 h = static_cast<hap16>(sg.size() + 1);
  sg.similar.push_back(similar != 0 ? similar : h);
  sg.count.push_back(0);
  sg.table[i] = h;
  // This keeps the load at or below one half, so every probe reaches an empty slot.
  if (static_cast<size_t>(sg.size()) * 2 > sg.table.size()) rehash(sg);
  return h;
}

hap16 Catalogue::crossover(int s, hap16 a, hap16 b, int cut) {
  Segment& sg = seg(s);
  scratch_.resize(static_cast<size_t>(sg.words));
  const uint64_t* x = sg.str(a);
  const uint64_t* y = sg.str(b);
  for (int w = 0; w < sg.words; ++w) {
    const int lo = w * 64;
    uint64_t low_mask;
    // The mask keeps this word's bits below cut. For example, cut 70 and w 1 keep the low 6 bits.
    if (cut <= lo) {
      low_mask = 0;
    } else if (cut >= lo + 64) {
      low_mask = ~0ULL;
    } else {
      low_mask = (1ULL << (cut - lo)) - 1;
    }
    scratch_[static_cast<size_t>(w)] = (x[w] & low_mask) | (y[w] & ~low_mask);
  }
  // The string is mostly the part of the longer piece: that haplotype is its nearest.
  const hap16 near = cut * 2 >= sg.len ? a : b;
  const hap16 h = find_or_add(s, scratch_.data(), near);
  return h != 0 ? h : a;
}

}  // namespace tsim
