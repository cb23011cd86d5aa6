/*
 * Packs each used sample's two haplotypes into bit strings and hashes them in parallel, then
 * dedupes them serially in an open-addressing table, ranks the distinct strings by count and fills
 * the NumberedSegment. Each parallel iteration writes only its own sample's slots, and the serial
 * passes keep the numbering the same for any thread count.
 */
#include "import/numbering.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "import/vcfread.h"

namespace timp {

namespace {

// Folds one word into a running hash; the hash only picks a starting slot, and equality is settled
// by memcmp.
inline uint64_t mix(uint64_t h, uint64_t w) {
  uint64_t z = h ^ (w + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

void number_segment(const std::vector<const uint8_t*>& cols, const std::vector<int32_t>& used,
                    NumberedSegment& out, UnknownTally& tally) {
  const int32_t len = static_cast<int32_t>(cols.size());
  // A segment of len markers takes len/64 words rounded up; e.g. 50 markers take 1 word and 130
  // markers take 3.
  const size_t words = static_cast<size_t>(len + 63) / 64;
  const int64_t nused = static_cast<int64_t>(used.size());
  const size_t nh = 2 * used.size();
  // Allele strings as bits, haplotype h at key[h * words]; known[h] = 0 when unknown.
  std::vector<uint64_t> key(nh * words, 0);
  std::vector<uint8_t> known(nh, 1);
  std::vector<uint64_t> hash(nh, 0);
#pragma omp parallel for schedule(static)
  for (int64_t k = 0; k < nused; ++k) {
    // Codes come two per VCF sample, so v is the sample's first code in each column; e.g. VCF
    // sample 7 uses codes 14 and 15.
    const size_t v = 2 * static_cast<size_t>(used[static_cast<size_t>(k)]);
    int64_t miss = 0, unph = 0, hapl = 0;
    for (size_t j = 0; j < 2; ++j) {
      const size_t h = 2 * static_cast<size_t>(k) + j;
      uint64_t* w = key.data() + h * words;
      for (int32_t m = 0; m < len; ++m) {
        const uint8_t c = cols[static_cast<size_t>(m)][v + j];
        w[m >> 6] |= static_cast<uint64_t>(c & 1U) << (m & 63);
        if ((c & kUnknown) != 0) {
          known[h] = 0;
          // An unphased or haploid genotype marks both codes: count it once.
          miss += (c & kMissing) != 0;
          unph += j == 0 && (c & kUnphased) != 0;
          hapl += j == 0 && (c & kHaploid) != 0;
        }
      }
      uint64_t hv = 0;
      for (size_t i = 0; i < words; ++i) hv = mix(hv, w[i]);
      hash[h] = hv;
    }
    const size_t kk = static_cast<size_t>(k);
    // A sample counts the segment once when either of its haplotypes is unknown.
    tally.segs[kk] += (known[2 * kk] & known[2 * kk + 1]) == 0;
    tally.missing[kk] += miss;
    tally.unphased[kk] += unph;
    tally.haploid[kk] += hapl;
  }

  // Distinct strings by first occurrence, counted.
  size_t cap = 64;
  while (cap < 2 * nh) cap *= 2;
  std::vector<int32_t> table(cap, -1);  // index into first/cnt
  std::vector<size_t> first;
  std::vector<uint32_t> cnt;
  std::vector<int32_t> which(nh, -1);
  const size_t bytes = words * sizeof(uint64_t);
  for (size_t h = 0; h < nh; ++h) {
    if (!known[h]) continue;
    size_t i = hash[h] & (cap - 1);
    // Linear probing steps past slots that hold a different string until it meets an equal string
    // or an empty slot.
    while (table[i] >= 0 && std::memcmp(key.data() + first[static_cast<size_t>(table[i])] * words, key.data() + h * words, bytes) != 0) {
      i = (i + 1) & (cap - 1);
    }
    if (table[i] < 0) {
      table[i] = static_cast<int32_t>(first.size());
      first.push_back(h);
      cnt.push_back(0);
    }
    ++cnt[static_cast<size_t>(table[i])];
    which[h] = table[i];
  }
  std::vector<uint32_t> rank(first.size());
  std::iota(rank.begin(), rank.end(), 0U);
  // stable_sort keeps equal counts in first-occurrence order, because first was filled in
  // haplotype order.
  std::stable_sort(rank.begin(), rank.end(), [&](uint32_t a, uint32_t b) { return cnt[a] > cnt[b]; });
  std::vector<uint32_t> number(first.size());
  for (size_t r = 0; r < rank.size(); ++r) number[rank[r]] = static_cast<uint32_t>(r + 1);

  out.len = len;
  out.hap.assign(nh, 0);
  for (size_t h = 0; h < nh; ++h) {
    if (which[h] >= 0) out.hap[h] = number[static_cast<size_t>(which[h])];
  }
  out.count.resize(rank.size());
  out.alleles.resize(rank.size());
  for (size_t r = 0; r < rank.size(); ++r) {
    out.count[r] = cnt[rank[r]];
    const uint64_t* w = key.data() + first[rank[r]] * words;
    std::string& a = out.alleles[r];
    a.assign(static_cast<size_t>(len), '1');
    for (int32_t m = 0; m < len; ++m) {
      if ((w[m >> 6] >> (m & 63)) & 1U) a[static_cast<size_t>(m)] = '2';
    }
  }
}

}  // namespace timp
