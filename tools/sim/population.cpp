// Pedigree simulation: herds of cows calving every year, a roster of artificial
// insemination (AI) bulls with skewed popularity, a few herd bulls, test bulls whose
// first progeny are born outside the simulated herds, clone groups, and pedigree
// errors planted at birth the way they happen in practice.
#include "sim/population.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "common/rng.h"

namespace tsim {

namespace {

using tools::Rng;

constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr const char* kCountries[] = {"USA", "CAN", "DEU", "NLD", "FRA", "GBR"};
constexpr int kCountryCount = 6;
constexpr int32_t kNumberSpace = 99999999;

constexpr double kCalving = 0.9;        // share of cows calving in a year
constexpr double kCulling = 0.22;       // share of cows leaving after a year
constexpr int kMaxCowAge = 11;
constexpr double kOutsideSteer = 0.3;   // male calves recorded in the population only
constexpr double kKeepMale = 0.04;      // male calves raised as possible herd bulls
constexpr double kHerdBullYear = 0.3;   // herds that use a herd bull in a year
constexpr double kRelativeWrongSire = 0.6;
constexpr double kAvoidMating = 0.97;   // chance that a planned mating of relatives is changed

int year_of(int32_t date) { return date / 10000; }

int32_t random_date(Rng& r, int year) {
  int d = static_cast<int>(r.below(365));
  int m = 0;
  while (d >= kDaysInMonth[m]) d -= kDaysInMonth[m++];
  return year * 10000 + (m + 1) * 100 + d + 1;
}

// Popularity of an AI bull: Pareto-distributed, so a few bulls sire most calves.
double pareto_weight(Rng& r) { return std::min(8.0, std::pow(1.0 - r.unit(), -1.0 / 2.0)); }

struct AiBull {
  int32_t idx;
  double weight;
  int until;  // last year in service
};

struct Herd {
  std::vector<int32_t> cows;       // calving this year
  std::vector<int32_t> heif_prev;  // females born last year: join the cows after this year
  std::vector<int32_t> heif_cur;   // females born this year
  std::vector<int32_t> males[3];   // kept males born this year, last year, two years ago
  int target = 0;
};

struct SireChoice {
  int32_t idx;
  double weight;
};

class Simulator {
 public:
  Simulator(const SimParams& p, Population& pop) : p_(p), pop_(pop), rng_(p.seed, 1) {}
  void run();

 private:
  int32_t add_animal(const Animal& x);
  void founders();
  void start_year(int y);
  void herd_year(int h, int y);
  void end_year(int h, int y);
  void make_calf(int h, int32_t cow, int y, const std::vector<SireChoice>& set);
  int32_t pick_sire(const std::vector<SireChoice>& set, int32_t cow);
  bool related(int32_t bull, int32_t cow) const;
  void plant_sire_error(Animal& calf, int y, const std::vector<SireChoice>& set);
  void plant_dam_error(Animal& calf, int h, int y);
  void outside_calf(int32_t sire, int32_t dam, int y);
  int32_t count_rows() const { return static_cast<int32_t>(an_.size()) - ndropped_; }
  // Popularity of an AI bull; 0 for any other animal.
  double popularity(int32_t bull) const {
    auto it = aiweight_.find(bull);
    return it == aiweight_.end() ? 0.0 : it->second;
  }
  // Test bulls born in `year`: their list in testbulls_, or -1 before the first year.
  int test_slot(int year) const {
    const int s = year - first_year_ + 2;
    return s >= 0 && s < static_cast<int>(testbulls_.size()) ? s : -1;
  }
  void truncate();
  void plant_missing_mgs();
  void finish();
  void choose_genotyped();
  void assign_numbers();

  const SimParams& p_;
  Population& pop_;
  Rng rng_;
  std::vector<Animal> an_;                 // creation order
  std::vector<uint8_t> dropped_;
  int32_t ndropped_ = 0;
  std::vector<int32_t> first_daughter_, next_sister_;  // daughters of each dam
  std::unordered_map<int32_t, std::vector<int32_t>> bullsons_;  // bulls among each sire's sons
  std::unordered_map<int32_t, double> aiweight_;
  std::vector<AiBull> ai_;
  std::vector<Herd> herds_;
  std::vector<std::vector<int32_t>> testbulls_;  // by birth year (test_slot)
  std::vector<OutsideRec> outside_;

  int first_year_ = 0, years_ = 0, era_ = 0;
  int64_t target_rows_ = 0;
  int cows_total_ = 0, active_ai_ = 0, new_ai_ = 0, test_per_year_ = 0;
  double p_test_ = 0.0, p_clone_ = 0.0;
  int clone_from_ = 0;
};

int32_t Simulator::add_animal(const Animal& x) {
  an_.push_back(x);
  dropped_.push_back(0);
  first_daughter_.push_back(-1);
  next_sister_.push_back(-1);
  return static_cast<int32_t>(an_.size()) - 1;
}

void Simulator::founders() {
  const int nherds = std::max(1, static_cast<int>(std::lround(cows_total_ / 100.0)));
  herds_.resize(static_cast<size_t>(nherds));
  int left = cows_total_;
  for (int h = 0; h < nherds; ++h) {
    Herd& hd = herds_[static_cast<size_t>(h)];
    const int mean = left / (nherds - h);
    hd.target = std::max(4, mean + static_cast<int>(std::lround((rng_.unit() - 0.5) * 0.6 * mean)));
    if (h == nherds - 1) hd.target = std::max(4, left);
    left -= hd.target;
    for (int i = 0; i < hd.target; ++i) {
      Animal c;
      c.sex = 'F';
      c.role = kCow;
      c.herd = h;
      c.date = random_date(rng_, first_year_ - 2 - rng_.range(0, 7));
      hd.cows.push_back(add_animal(c));
    }
    const int heifers = std::max(1, hd.target * 3 / 10);
    for (int i = 0; i < heifers; ++i) {
      Animal c;
      c.sex = 'F';
      c.herd = h;
      c.date = random_date(rng_, first_year_ - 1);
      hd.heif_prev.push_back(add_animal(c));
    }
  }
  for (int i = 0; i < active_ai_; ++i) {
    Animal b;
    b.role = kAIBull;
    b.country = static_cast<char>(rng_.below(kCountryCount));
    b.date = random_date(rng_, first_year_ - 2 - rng_.range(0, 5));
    const int32_t idx = add_animal(b);
    const double w = pareto_weight(rng_);
    ai_.push_back({idx, w, first_year_ + rng_.range(0, 4)});
    aiweight_[idx] = w;
  }
}

void Simulator::start_year(int y) {
  std::erase_if(ai_, [y](const AiBull& b) { return b.until < y; });
  // New AI bulls: test bulls born two years ago, sons of popular bulls preferred.
  if (const int slot = test_slot(y - 2); slot >= 0) {
    std::vector<int32_t> pool = testbulls_[static_cast<size_t>(slot)];
    auto merit = [&](int32_t t) { return 0.2 + popularity(an_[static_cast<size_t>(t)].sire); };
    for (int k = 0; k < new_ai_ && !pool.empty(); ++k) {
      double total = 0.0;
      for (int32_t t : pool) total += merit(t);
      double u = rng_.unit() * total;
      size_t pick = 0;
      for (; pick + 1 < pool.size(); ++pick) {
        u -= merit(pool[pick]);
        if (u < 0) break;
      }
      const int32_t idx = pool[pick];
      pool.erase(pool.begin() + static_cast<long>(pick));
      an_[static_cast<size_t>(idx)].role = kAIBull;
      const double w = pareto_weight(rng_);
      ai_.push_back({idx, w, y + rng_.range(0, 4)});
      aiweight_[idx] = w;
    }
  }
  if (ai_.empty()) {
    // Never without bulls: buy one in (an unrelated founder).
    Animal b;
    b.role = kAIBull;
    b.country = static_cast<char>(rng_.below(kCountryCount));
    b.date = random_date(rng_, y - 3);
    const int32_t idx = add_animal(b);
    ai_.push_back({idx, 1.0, y + 2});
    aiweight_[idx] = 1.0;
  }
  // Progeny of AI bulls in herds outside the simulated ones, and the test matings of
  // last year's test bulls: recorded in the population pedigree only.
  double mean = 0.0;
  for (const auto& b : ai_) mean += b.weight;
  mean /= static_cast<double>(ai_.size());
  for (const auto& b : ai_) {
    const double want = 1.5 * b.weight / mean;
    int n = static_cast<int>(want);
    if (rng_.unit() < want - n) ++n;
    for (int i = 0; i < n; ++i) outside_calf(b.idx, -1, y);
  }
  if (const int slot = test_slot(y - 1); slot >= 0) {
    for (int32_t t : testbulls_[static_cast<size_t>(slot)]) {
      const int n = rng_.range(1, 3);
      for (int i = 0; i < n; ++i) outside_calf(t, -1, y);
    }
  }
}

void Simulator::outside_calf(int32_t sire, int32_t dam, int y) {
  OutsideRec o;
  o.sire = sire;
  o.dam = dam;
  o.damnum = dam < 0 ? -2 : 0;  // -2: a dam outside pedigree.file, numbered later
  o.sex = rng_.chance(0.5) ? 'F' : 'M';
  o.date = random_date(rng_, y);
  outside_.push_back(o);
}

bool Simulator::related(int32_t bull, int32_t cow) const {
  const Animal& b = an_[static_cast<size_t>(bull)];
  const Animal& c = an_[static_cast<size_t>(cow)];
  if (b.sire >= 0 && b.sire == c.sire) return true;  // half sibs through the sire
  if (b.dam >= 0 && b.dam == c.dam) return true;     // half sibs through the dam
  return bull == c.sire || b.dam == cow;             // daughter or dam of the bull
}

int32_t Simulator::pick_sire(const std::vector<SireChoice>& set, int32_t cow) {
  // A bull of the herd's choice for the year; when he is a close relative of the cow,
  // mostly another one of the herd's bulls, or else another bull in service.
  auto draw = [&](auto first, auto last) {
    double total = 0.0;
    for (auto it = first; it != last; ++it) total += it->weight;
    double u = rng_.unit() * total;
    for (auto it = first; it != last; ++it) {
      u -= it->weight;
      if (u < 0) return it->idx;
    }
    return (last - 1)->idx;
  };
  int32_t b = draw(set.begin(), set.end());
  if (!related(b, cow) || !rng_.chance(kAvoidMating)) return b;
  for (int attempt = 0; attempt < 6; ++attempt) {
    const int32_t c = draw(set.begin(), set.end());
    if (!related(c, cow)) return c;
  }
  for (int attempt = 0; attempt < 6; ++attempt) {
    const int32_t c = draw(ai_.begin(), ai_.end());
    if (!related(c, cow)) return c;
  }
  return b;
}

void Simulator::herd_year(int h, int y) {
  Herd& hd = herds_[static_cast<size_t>(h)];
  // The bulls this herd uses this year: a few AI bulls, chosen by popularity.
  std::vector<SireChoice> set;
  double total = 0.0;
  for (const auto& b : ai_) total += b.weight;
  const size_t k = std::min(ai_.size(), static_cast<size_t>(rng_.range(2, 5)));
  for (int tries = 0; set.size() < k && tries < 100; ++tries) {
    double u = rng_.unit() * total;
    const AiBull* pick = &ai_.back();
    for (const auto& b : ai_) {
      u -= b.weight;
      if (u < 0) {
        pick = &b;
        break;
      }
    }
    bool dup = false;
    for (const auto& s : set) dup = dup || s.idx == pick->idx;
    if (!dup) set.push_back({pick->idx, pick->weight});
  }
  if (!hd.males[2].empty() && rng_.chance(kHerdBullYear)) {
    const int32_t b = hd.males[2][rng_.below(static_cast<uint32_t>(hd.males[2].size()))];
    Animal& bull = an_[static_cast<size_t>(b)];
    if (bull.role != kHerdBull) {
      bull.role = kHerdBull;
      if (bull.sire >= 0) bullsons_[bull.sire].push_back(b);
    }
    double w = 0.0;
    for (const auto& s : set) w += s.weight;
    set.push_back({b, 0.3 * w});
  }
  const std::vector<int32_t> cows = hd.cows;
  for (int32_t c : cows) {
    if (rng_.chance(kCalving)) make_calf(h, c, y, set);
  }
}

void Simulator::make_calf(int h, int32_t cow, int y, const std::vector<SireChoice>& set) {
  const char sex = rng_.chance(0.5) ? 'F' : 'M';
  const int32_t sire = pick_sire(set, cow);
  // Bull calves of popular AI bulls are tested as young bulls.
  const bool test = sex == 'M' && popularity(sire) > 0.0 && rng_.unit() < p_test_ * popularity(sire);
  if (sex == 'M' && !test && rng_.chance(kOutsideSteer)) {
    outside_calf(sire, cow, y);
    return;
  }
  Animal c;
  c.sire = sire;
  c.dam = cow;
  c.sex = sex;
  c.herd = h;
  c.date = random_date(rng_, y);
  c.role = test ? kTestBull : kCalf;
  c.rsire = sire;
  c.rdam = cow;
  plant_sire_error(c, y, set);
  plant_dam_error(c, h, y);
  int nclones = 0;
  if (y >= clone_from_ && rng_.chance(p_clone_)) nclones = rng_.chance(0.3) ? 2 : 1;
  const int32_t idx = add_animal(c);
  std::vector<int32_t> group{idx};
  if (nclones > 0) {
    Animal& key = an_[static_cast<size_t>(idx)];
    key.clone = idx;
    key.listed = rng_.chance(0.75) ? 1 : 0;
    key.role = kCalf;  // a clone group is kept in the herd, never tested as bulls
    const Animal copy = key;
    for (int i = 0; i < nclones; ++i) group.push_back(add_animal(copy));
  }
  Herd& hd = herds_[static_cast<size_t>(h)];
  for (int32_t m : group) {
    const Animal& x = an_[static_cast<size_t>(m)];
    if (sex == 'F') {
      next_sister_[static_cast<size_t>(m)] = first_daughter_[static_cast<size_t>(cow)];
      first_daughter_[static_cast<size_t>(cow)] = m;
      hd.heif_cur.push_back(m);
    } else if (x.role == kTestBull) {
      bullsons_[sire].push_back(m);
      testbulls_[static_cast<size_t>(test_slot(y))].push_back(m);
    } else if (x.clone < 0 && rng_.chance(kKeepMale)) {
      hd.males[0].push_back(m);
    }
  }
}

void Simulator::plant_sire_error(Animal& calf, int y, const std::vector<SireChoice>& set) {
  const double u = rng_.unit();
  if (u < p_.missing_sire) {
    calf.rsire = -1;
    calf.err |= kMissSire;
    return;
  }
  if (u >= p_.missing_sire + p_.wrong_sire) return;
  const int32_t s = calf.sire;
  const Animal& sire = an_[static_cast<size_t>(s)];
  auto old_enough = [&](int32_t b) { return b != s && year_of(an_[static_cast<size_t>(b)].date) <= y - 2; };
  // Relatives of the true sire: his sire, his brothers, his sons.
  std::vector<int32_t> brothers, sons;
  if (sire.sire >= 0) {
    if (auto it = bullsons_.find(sire.sire); it != bullsons_.end()) {
      for (int32_t b : it->second) {
        if (old_enough(b)) brothers.push_back(b);
      }
    }
  }
  if (auto it = bullsons_.find(s); it != bullsons_.end()) {
    for (int32_t b : it->second) {
      if (old_enough(b)) sons.push_back(b);
    }
  }
  struct Option {
    uint16_t bit;
    const std::vector<int32_t>* list;
    int32_t one;
  };
  std::vector<Option> kinds;
  if (sire.sire >= 0) kinds.push_back({kWsSire, nullptr, sire.sire});
  if (!brothers.empty()) kinds.push_back({kWsBrother, &brothers, -1});
  if (!sons.empty()) kinds.push_back({kWsSon, &sons, -1});
  if (!kinds.empty() && rng_.chance(kRelativeWrongSire)) {
    const Option& o = kinds[rng_.below(static_cast<uint32_t>(kinds.size()))];
    calf.rsire = o.list ? (*o.list)[rng_.below(static_cast<uint32_t>(o.list->size()))] : o.one;
    calf.err |= o.bit;
    return;
  }
  std::vector<int32_t> herdmates;
  for (const auto& c : set) {
    if (c.idx != s) herdmates.push_back(c.idx);
  }
  if (!herdmates.empty()) {
    calf.rsire = herdmates[rng_.below(static_cast<uint32_t>(herdmates.size()))];
    calf.err |= kWsHerd;
    return;
  }
  std::vector<int32_t> others;
  for (const auto& b : ai_) {
    if (b.idx != s) others.push_back(b.idx);
  }
  if (!others.empty()) {
    calf.rsire = others[rng_.below(static_cast<uint32_t>(others.size()))];
    calf.err |= kWsOther;
  }
}

void Simulator::plant_dam_error(Animal& calf, int h, int y) {
  const double u = rng_.unit();
  if (u < p_.missing_dam) {
    calf.rdam = -1;
    calf.err |= kMissDam;
    return;
  }
  if (u >= p_.missing_dam + p_.wrong_dam) return;
  const int32_t d = calf.dam;
  const Animal& dam = an_[static_cast<size_t>(d)];
  const double v = rng_.unit();
  if (v >= 0.6 && v < 0.8 && dam.dam >= 0) {
    calf.rdam = dam.dam;
    calf.err |= kWdDam;
    return;
  }
  if (v >= 0.8 && dam.dam >= 0) {
    std::vector<int32_t> sisters;
    for (int32_t k = first_daughter_[static_cast<size_t>(dam.dam)]; k >= 0;
         k = next_sister_[static_cast<size_t>(k)]) {
      const Animal& sis = an_[static_cast<size_t>(k)];
      const bool same_genome = dam.clone >= 0 && sis.clone == dam.clone;
      if (k != d && !same_genome && year_of(sis.date) <= y - 2) {
        sisters.push_back(k);
      }
    }
    if (!sisters.empty()) {
      calf.rdam = sisters[rng_.below(static_cast<uint32_t>(sisters.size()))];
      calf.err |= kWdSister;
      return;
    }
  }
  const auto& cows = herds_[static_cast<size_t>(h)].cows;
  if (cows.size() < 2) return;
  for (int tries = 0; tries < 10; ++tries) {
    const int32_t c = cows[rng_.below(static_cast<uint32_t>(cows.size()))];
    if (c != d && (dam.clone < 0 || an_[static_cast<size_t>(c)].clone != dam.clone)) {
      calf.rdam = c;
      calf.err |= kWdHerd;
      return;
    }
  }
}

void Simulator::end_year(int h, int y) {
  Herd& hd = herds_[static_cast<size_t>(h)];
  std::erase_if(hd.cows, [&](int32_t c) {
    return y + 1 - year_of(an_[static_cast<size_t>(c)].date) > kMaxCowAge || rng_.chance(kCulling);
  });
  // Heifers born last year calve for the first time next year, at two.
  std::vector<int32_t>& pool = hd.heif_prev;
  for (size_t i = pool.size(); i > 1; --i) std::swap(pool[i - 1], pool[rng_.below(static_cast<uint32_t>(i))]);
  for (int32_t f : pool) {
    if (static_cast<int>(hd.cows.size()) >= hd.target) break;
    an_[static_cast<size_t>(f)].role = kCow;
    hd.cows.push_back(f);
  }
  hd.heif_prev = std::move(hd.heif_cur);
  hd.heif_cur.clear();
  hd.males[2] = std::move(hd.males[1]);
  hd.males[1] = std::move(hd.males[0]);
  hd.males[0].clear();
}

void Simulator::truncate() {
  // Keep the earliest-born animals: parents, true or recorded, and the key animal of a
  // clone group are born before (or with) the animals that name them, so nothing kept
  // loses one. Normally only calves of the last year go.
  std::vector<int32_t> order(an_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
  std::stable_sort(order.begin(), order.end(), [&](int32_t x, int32_t z) {
    return an_[static_cast<size_t>(x)].date < an_[static_cast<size_t>(z)].date;
  });
  int64_t excess = count_rows() - target_rows_;
  for (size_t i = order.size(); i > 0 && excess > 0; --i, --excess) {
    dropped_[static_cast<size_t>(order[i - 1])] = 1;
    ++ndropped_;
  }
}

void Simulator::plant_missing_mgs() {
  std::vector<uint8_t> is_dam(an_.size(), 0);
  for (size_t i = 0; i < an_.size(); ++i) {
    if (!dropped_[i] && an_[i].dam >= 0) is_dam[static_cast<size_t>(an_[i].dam)] = 1;
  }
  for (size_t i = 0; i < an_.size(); ++i) {
    Animal& f = an_[i];
    if (!is_dam[i] || f.clone >= 0 || f.rsire < 0 || (f.err & (kWrongSire | kMissSire)) != 0) continue;
    if (rng_.chance(p_.missing_mgs)) {
      f.rsire = -1;
      f.err |= kMissMgs;
    }
  }
}

void Simulator::finish() {
  // Rows in birth-date order; animals born on the same day keep their creation order,
  // so a clone follows its key animal.
  std::vector<int32_t> order;
  order.reserve(an_.size());
  for (int32_t i = 0; i < static_cast<int32_t>(an_.size()); ++i) {
    if (!dropped_[static_cast<size_t>(i)]) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [&](int32_t x, int32_t z) {
    return an_[static_cast<size_t>(x)].date < an_[static_cast<size_t>(z)].date;
  });
  std::vector<int32_t> newidx(an_.size(), -1);
  for (size_t r = 0; r < order.size(); ++r) newidx[static_cast<size_t>(order[r])] = static_cast<int32_t>(r);
  auto map = [&](int32_t i) { return i < 0 ? -1 : newidx[static_cast<size_t>(i)]; };
  pop_.a.clear();
  pop_.a.reserve(order.size());
  for (int32_t i : order) {
    Animal x = an_[static_cast<size_t>(i)];
    x.sire = map(x.sire);
    x.dam = map(x.dam);
    x.rsire = map(x.rsire);
    x.rdam = map(x.rdam);
    x.clone = map(x.clone);
    pop_.a.push_back(x);
  }
  for (auto& o : outside_) {
    o.sire = map(o.sire);
    o.dam = map(o.dam);
  }
  pop_.outside = std::move(outside_);
  std::vector<Animal>().swap(an_);
}

void Simulator::choose_genotyped() {
  auto& a = pop_.a;
  const int64_t n = static_cast<int64_t>(a.size());
  const int64_t want = std::min<int64_t>(n, std::llround(p_.genotyped * static_cast<double>(n)));
  std::vector<uint8_t> geno(a.size(), 0);
  int64_t count = 0;
  auto take = [&](size_t i) {
    if (!geno[i] && count < want) {
      geno[i] = 1;
      ++count;
    }
  };
  // Clone groups come from elite cows, which are genotyped as well.
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].clone < 0) continue;
    take(i);
    if (a[i].dam >= 0) take(static_cast<size_t>(a[i].dam));
  }
  for (size_t i = a.size(); i-- > 0;) {
    const Animal& x = a[i];
    double pr = 0.0;
    if (x.role == kAIBull) pr = year_of(x.date) >= era_ ? 0.95 : 0.5;
    if (x.role == kTestBull) pr = 0.9;
    if (x.role == kHerdBull) pr = 0.25;
    if (pr > 0.0 && rng_.chance(pr)) take(i);
  }
  // Young animals, heifers much more often than bull calves, going back in time
  // until the share is reached.
  while (count < want) {
    for (size_t i = a.size(); i-- > 0 && count < want;) {
      if (rng_.chance(a[i].sex == 'F' ? 0.85 : 0.3)) take(i);
    }
  }
  pop_.ngeno = count;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!geno[i]) continue;
    if (a[i].clone < 0 && rng_.chance(p_.imputed)) {
      a[i].code = 0;
      continue;
    }
    const double u = rng_.unit();
    a[i].code = static_cast<int8_t>(u < 0.6 ? 1 : u < 0.85 ? 2 : u < 0.95 ? 3 : 4);
  }
}

void Simulator::assign_numbers() {
  // A seeded permutation of 0..2^28-1 (a four-round Feistel network on two 14-bit
  // halves), walked until it lands below kNumberSpace: numbers look random and never
  // repeat.
  uint64_t keys[4];
  for (auto& k : keys) k = rng_.next();
  auto permute = [&](uint32_t x) {
    do {
      uint32_t l = x >> 14, r = x & 0x3FFF;
      for (uint64_t k : keys) {
        uint64_t z = k ^ r;
        const uint32_t f = static_cast<uint32_t>(tools::splitmix64(z)) & 0x3FFF;
        const uint32_t t = l ^ f;
        l = r;
        r = t;
      }
      x = (l << 14) | r;
    } while (x >= static_cast<uint32_t>(kNumberSpace));
    return x;
  };
  uint32_t next = 0;
  auto number = [&]() { return static_cast<int32_t>(1 + permute(next++)); };
  for (auto& x : pop_.a) x.num = number();
  for (auto& o : pop_.outside) o.num = number();
  for (auto& o : pop_.outside) {
    if (o.damnum == -2) o.damnum = number();
  }
}

void Simulator::run() {
  years_ = std::max(1, 5 * p_.generations);
  first_year_ = 2024 - years_;
  era_ = first_year_ + years_ / 2;
  target_rows_ = std::max<int64_t>(1, p_.animals);
  const double rows_per_year = static_cast<double>(target_rows_) / years_;
  cows_total_ = std::max(8, static_cast<int>(std::lround(rows_per_year / 0.78)));
  active_ai_ = std::max(3, static_cast<int>(std::lround(0.8 * std::sqrt(cows_total_))));
  new_ai_ = std::max(1, static_cast<int>(std::lround(active_ai_ / 3.0)));
  test_per_year_ = 3 * new_ai_;
  // Male calves by AI bulls per year, about 0.45 per cow; the chance of a test bull
  // grows with the popularity of his sire (mean popularity about 2.5).
  p_test_ = test_per_year_ / std::max(1.0, 0.45 * cows_total_ * 2.5);
  const int64_t groups = p_.clones >= 0
                             ? p_.clones
                             : std::max<int64_t>(2, std::llround(p_.genotyped * target_rows_ / 1000.0));
  const int clone_years = std::min(5, years_);
  clone_from_ = first_year_ + years_ - clone_years;
  p_clone_ = static_cast<double>(groups) / std::max(1.0, clone_years * rows_per_year * 0.9);

  testbulls_.resize(static_cast<size_t>(12 * years_ + 8));
  founders();
  for (int y = first_year_;; ++y) {
    if (static_cast<size_t>(y - first_year_ + 2) >= testbulls_.size()) testbulls_.resize(testbulls_.size() * 2);
    start_year(y);
    for (int h = 0; h < static_cast<int>(herds_.size()); ++h) herd_year(h, y);
    for (int h = 0; h < static_cast<int>(herds_.size()); ++h) end_year(h, y);
    if (count_rows() >= target_rows_) {
      truncate();
      pop_.last_year = y;
      break;
    }
  }
  pop_.first_year = first_year_;
  plant_missing_mgs();
  finish();
  choose_genotyped();
  assign_numbers();
}

}  // namespace

void simulate_pedigree(const SimParams& p, Population& pop) {
  Simulator s(p, pop);
  s.run();
}

std::string animal_id(const Animal& an) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "HOL%s%011d", kCountries[static_cast<int>(an.country) % kCountryCount], an.num);
  return std::string(buf, 17);
}

}  // namespace tsim
