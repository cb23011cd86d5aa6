/*
 * Animal-number hash with open addressing: nhash_home picks the first slot, and nhash follows the
 * probe sequence from there to clear, find or insert. Insert stops the run when the table is too
 * full. `count` tracks the stored keys across calls.
 */
#include "store/nhash.h"

#include <cstdio>

#include "base/fail.h"

namespace tav {

// The multiply wraps in unsigned arithmetic; a negative product's remainder is made positive, so
// the slot lies in 1..size. Example: key 10, size 7: 4330 rem 7 = 4, slot 5.
int32_t nhash_home(int32_t key, int32_t size) {
  const int32_t prod = static_cast<int32_t>(static_cast<uint32_t>(key) * 433u);
  int32_t r = prod % size;
  if (r < 0) r = -r;
  return r + 1;
}

int32_t nhash(int32_t key, int mode, int32_t* table, int32_t size, int32_t& count) {
  if (mode == kHashInit) {
    count = 0;
    for (int32_t s = 1; s <= size; ++s) table[s] = 0;
    return -1;
  }
  const bool insert = mode == kHashInsert;
  if (key == 0) return 0;
  if (size >= 1) {
    int32_t s = nhash_home(key, size);
    for (int32_t i = 1; i <= size; ++i) {
      if (table[s] == 0) {
        if (!insert) return 0;
        table[s] = key;
        ++count;
        // Example: size 10 allows 9 keys; the 10th insert makes count 10 > 9.0 and stops the run.
        if (static_cast<float>(count) > 0.9f * static_cast<float>(size)) {
          // The size in a free-form number field of 10 columns.
          char line[64];
          std::snprintf(line, sizeof line, "hash table size%10d  is too small, increase it", size);
          stop_code(261, line);
        }
        return s;
      }
      if (table[s] == key) return s;
      // ((s + 1) mod size) + 1 for s in 1..size, without a division.
      s += 2;
      while (s > size) s -= size;
    }
  }
  // Reached after size probes with neither the key nor an empty slot, or when size < 1.
  if (!insert) return 0;
  stop_code(41, " Function NHASH dropped out of the loop");
}

}  // namespace tav
