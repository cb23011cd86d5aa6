// Shared pieces of the fuzz targets: an input failure ends the run by throwing, so
// one fuzz input that is rightly rejected does not end the fuzzer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "text/fail.h"

namespace tavfuzz {

struct RunEnded {
  int status;
};

[[noreturn]] inline void throw_end(int status) { throw RunEnded{status}; }

inline void install_hook() { tav::set_fail_hook(&throw_end); }

// Splits fuzz data into `n` texts at the byte 0x01 (missing parts are empty).
inline std::vector<std::string> split_parts(const uint8_t* data, size_t size, size_t n) {
  std::vector<std::string> parts(n);
  size_t k = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0x01 && k + 1 < n) {
      ++k;
      continue;
    }
    parts[k].push_back(static_cast<char>(data[i]));
  }
  return parts;
}

}  // namespace tavfuzz
