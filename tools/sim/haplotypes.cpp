/*
 * Breeds haplotype numbers down the pedigree in row order and writes those of genotyped animals as
 * each is made. plan walks the rows backwards to mark the animals that are needed and the last row
 * that reads each one. run then walks forwards: it fills each needed animal's SlotPool slot from a
 * clone key, founder draws or parental gametes, writes it, and frees source slots at their last
 * use. Crossovers add haplotypes to the shared catalogue, and write counts every number in it.
 */
#include "sim/haplotypes.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>

#include "sim/plink.h"

namespace tsim {

namespace {

using tools::Rng;

// Haplotype storage of the animals in hand: fixed slots of 2 x segs numbers,
// allocated in blocks and reused through a free list.
class SlotPool {
 public:
  explicit SlotPool(int32_t segs) : width_(2 * static_cast<size_t>(segs)) {}
  int32_t alloc() {
    if (free_.empty()) {
      if (static_cast<size_t>(next_) == blocks_.size() * kBlock) {
        blocks_.push_back(std::make_unique<hap16[]>(kBlock * width_));
      }
      free_.push_back(next_++);
    }
    const int32_t s = free_.back();
    free_.pop_back();
    ++live_;
    peak_ = std::max(peak_, live_);
    return s;
  }
  void release(int32_t s) {
    free_.push_back(s);
    --live_;
  }
  // pnt is 1 or 2; slot 1030 lies in block 1 at slot 6 of that block.
  hap16* line(int32_t s, int pnt) {
    return blocks_[static_cast<size_t>(s) / kBlock].get() + (static_cast<size_t>(s) % kBlock) * width_ +
           static_cast<size_t>(pnt - 1) * (width_ / 2);
  }
  int64_t peak() const { return peak_; }

 private:
  static constexpr size_t kBlock = 1024;
  size_t width_;
  std::vector<std::unique_ptr<hap16[]>> blocks_;
  std::vector<int32_t> free_;
  int32_t next_ = 0;
  int64_t live_ = 0, peak_ = 0;
};

class Breeder {
 public:
  Breeder(const SimParams& p, const Population& pop, Catalogue& cat, HapFiles& files)
      : pop_(pop), cat_(cat), files_(files), rng_(p.seed, 2), pool_(cat.segs()),
        segs_(cat.segs()), auto_(cat.autosomal()) {
    // Recombination is tested on the top 32 bits of a draw and chromosome switches on the bottom
    // 32, so one 64-bit number serves both tests in gamete.
    recomb_thr_ = static_cast<uint32_t>(tools::threshold(p.recomb) >> 32);
    noise_thr_ = tools::threshold(p.noise);
    noise_imp_thr_ = tools::threshold(std::min(1.0, 3.0 * p.noise));
    const auto& cs = cat.chrom_start();
    for (size_t c = 0; c + 1 < cs.size(); ++c) {
      const int32_t n = cs[c + 1] - cs[c];
      // A chromosome of n segments gets a switch chance of 1/n per boundary. A one-segment
      // chromosome gets 0, which no draw is below, so it never switches.
      switch_thr_.push_back(n > 1 ? static_cast<uint32_t>(tools::threshold(1.0 / n) >> 32) : 0);
    }
    w1_.resize(static_cast<size_t>(segs_));
    w2_.resize(static_cast<size_t>(segs_));
    // Each number needs at most five digits plus a space; 48 leaves room for the fields before the
    // segments.
    text_.resize(2 * (static_cast<size_t>(segs_) * 6 + 48));  // two lines, numbers up to 65535
  }
  void run(HapStats& stats);

 private:
  void plan();
  void founder(const Animal& x, hap16* h1, hap16* h2);
  // One gamete of a parent over the chromosomes of segments [from, to).
  void gamete(const hap16* p1, const hap16* p2, hap16* out, int32_t from, int32_t to);
  void write(const Animal& x, const hap16* h1, const hap16* h2);
  void put_line(const Animal& x, int pnt, const std::vector<hap16>& w, size_t& len);

  const Population& pop_;
  Catalogue& cat_;
  HapFiles& files_;
  Rng rng_;
  SlotPool pool_;
  int32_t segs_, auto_;
  uint32_t recomb_thr_ = 0;
  uint64_t noise_thr_ = 0, noise_imp_thr_ = 0;
  std::vector<uint32_t> switch_thr_;  // per chromosome: crossover between two segments
  std::vector<uint8_t> need_;
  std::vector<int32_t> lastuse_, slot_;
  std::vector<hap16> w1_, w2_;
  std::string text_, ped_;
};

void Breeder::plan() {
  const auto& a = pop_.a;
  const size_t n = a.size();
  need_.assign(n, 0);
  lastuse_.assign(n, -1);
  slot_.assign(n, -1);
  auto use = [&](int32_t src, size_t by) {
    if (src < 0) return;
    need_[static_cast<size_t>(src)] = 1;
    lastuse_[static_cast<size_t>(src)] = std::max(lastuse_[static_cast<size_t>(src)], static_cast<int32_t>(by));
  };
  // Rows run from last to first, so every reader of a row is seen before that row and need_ is
  // final when it is reached. This relies on each sire, dam and clone key lying in an earlier row.
  // A clone other than the key reads only its key.
  for (size_t i = n; i-- > 0;) {
    if (a[i].code >= 0) need_[i] = 1;
    if (!need_[i]) continue;
    if (a[i].clone >= 0 && static_cast<size_t>(a[i].clone) != i) {
      use(a[i].clone, i);
    } else {
      use(a[i].sire, i);
      use(a[i].dam, i);
    }
  }
}

void Breeder::founder(const Animal& x, hap16* h1, hap16* h2) {
  for (int32_t s = 0; s < segs_; ++s) {
    h1[s] = cat_.draw(s, rng_);
    h2[s] = (s >= auto_ && x.sex != 'F') ? h1[s] : cat_.draw(s, rng_);
  }
}

void Breeder::gamete(const hap16* p1, const hap16* p2, hap16* out, int32_t from, int32_t to) {
  const auto& cs = cat_.chrom_start();
  for (size_t c = 0; c + 1 < cs.size(); ++c) {
    const int32_t lo = std::max(cs[c], from), hi = std::min(cs[c + 1], to);
    if (lo >= hi) continue;
    // Each chromosome starts from a random parental line, taken from the top bit of a draw.
    int side = static_cast<int>(rng_.next() >> 63);
    for (int32_t s = lo; s < hi; ++s) {
      const uint64_t r = rng_.next();
      if (s > lo && static_cast<uint32_t>(r) < switch_thr_[c]) side ^= 1;
      const hap16 mine = side ? p2[s] : p1[s];
      const hap16 other = side ? p1[s] : p2[s];
      // A crossover needs two different haplotypes. Afterwards side flips, so the segments that
      // follow continue on the other parental line.
      if (static_cast<uint32_t>(r >> 32) < recomb_thr_ && mine != other) {
        const int len = cat_.seg(s).len;
        // cut is 1 plus a draw below len - 1, so it never falls at 0.
        const int cut = 1 + static_cast<int>(rng_.below(static_cast<uint32_t>(len - 1)));
        out[s] = cat_.crossover(s, mine, other, cut);
        side ^= 1;
      } else {
        out[s] = mine;
      }
    }
  }
}

void Breeder::put_line(const Animal& x, int pnt, const std::vector<hap16>& w, size_t& len) {
  char* b = text_.data() + len;
  char* e = text_.data() + text_.size();
  b = std::to_chars(b, e, x.num).ptr;
  *b++ = ' ';
  *b++ = static_cast<char>('0' + pnt);
  *b++ = ' ';
  *b++ = '1';
  *b++ = ' ';
  b = std::to_chars(b, e, segs_).ptr;
  for (int32_t s = 0; s < segs_; ++s) {
    *b++ = ' ';
    b = std::to_chars(b, e, w[static_cast<size_t>(s)]).ptr;
  }
  *b++ = '\n';
  len = static_cast<size_t>(b - text_.data());
}

void Breeder::write(const Animal& x, const hap16* h1, const hap16* h2) {
  // Imputation noise: a number replaced by a similar haplotype's; more of it where the
  // haplotypes come from imputation only. A male's single X is written on both lines.
  const uint64_t thr = x.code == 0 ? noise_imp_thr_ : noise_thr_;
  for (int32_t s = 0; s < segs_; ++s) {
    const Segment& sg = cat_.seg(s);
    hap16 a = h1[s], b = h2[s];
    if (rng_.chance_t(thr)) a = sg.similar[a - 1];
    if (s >= auto_ && x.sex != 'F') {
      b = a;
    } else if (rng_.chance_t(thr)) {
      b = sg.similar[b - 1];
    }
    w1_[static_cast<size_t>(s)] = a;
    w2_[static_cast<size_t>(s)] = b;
    // Both lines are counted, so a male's X is counted twice; write_haplist turns these counts
    // into frequencies.
    ++cat_.seg(s).count[a - 1];
    ++cat_.seg(s).count[b - 1];
  }
  size_t len = 0;
  put_line(x, 1, w1_, len);
  put_line(x, 2, w2_, len);
  const std::string_view lines(text_.data(), len);
  char code[32];
  const auto r = std::to_chars(code, code + sizeof code, x.num);
  std::string filled(code, static_cast<size_t>(r.ptr - code));
  filled.push_back(' ');
  filled.append(std::to_string(static_cast<int>(x.code)));
  filled.push_back('\n');
  files_.found.text(lines);
  files_.filled.text(filled);
  if (files_.foundpriors.is_open() && x.date < files_.priors_before) {
    files_.foundpriors.text(lines);
    files_.filledpriors.text(filled);
  }
  if (files_.vcf != nullptr) {
    files_.vcf->animal.push_back(static_cast<int32_t>(&x - pop_.a.data()));
    files_.vcf->hap.insert(files_.vcf->hap.end(), w1_.begin(), w1_.end());
    files_.vcf->hap.insert(files_.vcf->hap.end(), w2_.begin(), w2_.end());
  }
  if (files_.plinkped.is_open()) {
    plink_ped_line(cat_, x, w1_.data(), w2_.data(), ped_);
    files_.plinkped.text(ped_);
  }
}

void Breeder::run(HapStats& stats) {
  plan();
  const auto& a = pop_.a;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!need_[i]) continue;
    const Animal& x = a[i];
    const int32_t sl = pool_.alloc();
    slot_[i] = sl;
    hap16* h1 = pool_.line(sl, 1);
    hap16* h2 = pool_.line(sl, 2);
    // The key sits in an earlier row and still holds its slot, because its lastuse_ is at least
    // this row.
    if (x.clone >= 0 && static_cast<size_t>(x.clone) != i) {
      const int32_t k = slot_[static_cast<size_t>(x.clone)];
      std::copy(pool_.line(k, 1), pool_.line(k, 1) + segs_, h1);
      std::copy(pool_.line(k, 2), pool_.line(k, 2) + segs_, h2);
    } else if (x.sire < 0 || x.dam < 0) {
      founder(x, h1, h2);
      // With one parent known, that parent's gamete overwrites the matching line over the
      // autosomes only; the X segments stay founder draws.
      if (x.sire >= 0 || x.dam >= 0) {
        // One known parent: its gamete replaces the matching founder haplotype.
        const int32_t pr = slot_[static_cast<size_t>(x.sire >= 0 ? x.sire : x.dam)];
        gamete(pool_.line(pr, 1), pool_.line(pr, 2), x.sire >= 0 ? h1 : h2, 0, auto_);
      }
    } else {
      const int32_t ss = slot_[static_cast<size_t>(x.sire)], ds = slot_[static_cast<size_t>(x.dam)];
      gamete(pool_.line(ss, 1), pool_.line(ss, 2), h1, 0, auto_);
      gamete(pool_.line(ds, 1), pool_.line(ds, 2), h2, 0, auto_);
      // X: a daughter has her sire's single X and one from her dam; a son only his dam's.
      gamete(pool_.line(ds, 1), pool_.line(ds, 2), h2, auto_, segs_);
      if (x.sex == 'F') {
        std::copy(pool_.line(ss, 1) + auto_, pool_.line(ss, 1) + segs_, h1 + auto_);
      } else {
        std::copy(h2 + auto_, h2 + segs_, h1 + auto_);
      }
    }
    ++stats.bred;
    if (x.code >= 0) {
      write(x, h1, h2);
      ++stats.written;
    }
    // A source slot is freed only once this row is its last reader, after the gametes and the
    // write no longer need it.
    auto done_with = [&](int32_t src) {
      if (src >= 0 && lastuse_[static_cast<size_t>(src)] == static_cast<int32_t>(i)) {
        pool_.release(slot_[static_cast<size_t>(src)]);
        slot_[static_cast<size_t>(src)] = -1;
      }
    };
    if (x.clone >= 0 && static_cast<size_t>(x.clone) != i) {
      done_with(x.clone);
    } else {
      done_with(x.sire);
      // When sire and dam are the same row, a second release would put the slot on the free list
      // twice.
      if (x.dam != x.sire) done_with(x.dam);
    }
    // A row that no later row reads, such as a genotyped animal with no needed descendants, is
    // freed straight after writing.
    if (lastuse_[i] < 0) {
      pool_.release(sl);
      slot_[i] = -1;
    }
  }
  stats.peak_live = pool_.peak();
}

}  // namespace

void write_found_start(tools::OutBuf& f) {
  f.text("1\nhaplotypes of the genotyped animals (tavrel-sim)\n0 0 1 0\n");
}

void write_filled_start(tools::OutBuf& f) {
  f.text("genotype-source codes (tavrel-sim)\nanimal code\n");
}

void breed_haplotypes(const SimParams& p, const Population& pop, Catalogue& cat, HapFiles& files,
                      HapStats& stats) {
  write_found_start(files.found);
  write_filled_start(files.filled);
  if (files.foundpriors.is_open()) {
    write_found_start(files.foundpriors);
    write_filled_start(files.filledpriors);
  }
  Breeder b(p, pop, cat, files);
  b.run(stats);
}

}  // namespace tsim
