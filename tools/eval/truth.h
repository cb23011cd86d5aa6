// The simulator's truth file, as the evaluation reads it: per animal its number, sex,
// identifier, true and recorded parents, genotype-source code, clone group and the
// errors planted in its record. Animals are held by index; parents are indexes, -1 = none.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace teval {

struct TruthAnimal {
  int32_t num = 0;
  char sex = 'M';
  std::string id;                 // 17 characters
  int32_t ts = -1, td = -1;       // true sire, dam
  int32_t rs = -1, rd = -1;       // recorded sire, dam
  int8_t code = -1;               // genotype-source code, -1 = no haplotypes
  int32_t clone = -1;             // key animal of its clone group
  std::string errors;             // "-" or the planted-error tokens
};

struct Truth {
  std::vector<TruthAnimal> a;
  std::unordered_map<int32_t, int32_t> by_num;
  std::unordered_map<std::string, int32_t> by_id;

  // Index of an animal number or a 17-character identifier; -1 when unknown.
  int32_t find(int32_t num) const {
    auto it = by_num.find(num);
    return it == by_num.end() ? -1 : it->second;
  }
  int32_t find_id(std::string_view id) const {
    auto it = by_id.find(std::string(id));
    return it == by_id.end() ? -1 : it->second;
  }
  // Same genome: the same animal, or two animals of one clone group.
  bool same(int32_t x, int32_t y) const {
    if (x < 0 || y < 0) return false;
    if (x == y) return true;
    const int32_t cx = a[static_cast<size_t>(x)].clone;
    return cx >= 0 && cx == a[static_cast<size_t>(y)].clone;
  }
  int32_t ts(int32_t x) const { return x < 0 ? -1 : a[static_cast<size_t>(x)].ts; }
  int32_t td(int32_t x) const { return x < 0 ? -1 : a[static_cast<size_t>(x)].td; }
  int32_t rs(int32_t x) const { return x < 0 ? -1 : a[static_cast<size_t>(x)].rs; }
  int32_t rd(int32_t x) const { return x < 0 ? -1 : a[static_cast<size_t>(x)].rd; }
};

// Reads a truth file; false with a message naming the file and line.
bool read_truth(const std::string& path, Truth& t, std::string& err);

}  // namespace teval
