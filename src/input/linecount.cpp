/*
 * Counts the newline bytes of a buffer and, in the same pass, notes whether any NUL byte or
 * carriage return occurs; LineTally calls it once per block it reads.
 */
#include "input/linecount.h"

#include <algorithm>

#include "base/isa.h"

namespace tav {

TAV_CLONES
size_t count_newlines(const char* p, size_t len, bool& dirty) {
  // Byte-wide counters over 32 lanes, emptied every 255 steps before they overflow;
  // the compiler turns the lane loop into vector compares.
  constexpr size_t kLanes = 32;
  constexpr size_t kSpan = 255 * kLanes;
  size_t n = 0;
  unsigned char bad = 0;
  size_t i = 0;
  // Each round takes at most 255 groups of 32 bytes: with 10,000 bytes left, 312 whole groups
  // (9,984 bytes) fit, so this round takes 8,160.
  while (len - i >= kLanes) {
    const size_t stop = i + std::min(kSpan, (len - i) / kLanes * kLanes);
    unsigned char acc[kLanes] = {};
    unsigned char odd[kLanes] = {};
    for (; i < stop; i += kLanes) {
      for (size_t k = 0; k < kLanes; ++k) {
        const unsigned char c = static_cast<unsigned char>(p[i + k]);
        acc[k] = static_cast<unsigned char>(acc[k] + (c == '\n'));
        odd[k] = static_cast<unsigned char>(odd[k] | (c == '\0') | (c == '\r'));
      }
    }
    for (size_t k = 0; k < kLanes; ++k) {
      n += acc[k];
      bad = static_cast<unsigned char>(bad | odd[k]);
    }
  }
  // The fewer than 32 bytes after the last whole group are counted one at a time.
  for (; i < len; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    n += c == '\n';
    bad = static_cast<unsigned char>(bad | (c == '\0') | (c == '\r'));
  }
  if (bad != 0) dirty = true;
  return n;
}

}  // namespace tav
