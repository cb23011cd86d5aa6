// Fixed-column fields: any line and any column range reads or is rejected.
#include "harness.h"
#include "input/fixedcol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int c1 = data[0] % 80 - 2;
  const int c2 = c1 + data[1] % 40 - 2;
  const int implied = data[2] % 8;
  std::string_view line(reinterpret_cast<const char*>(data + 3), size - 3);
  int32_t v = 0;
  float r = 0;
  (void)tav::fixed_int(line, c1, c2, v);
  (void)tav::fixed_real(line, c1, c2, implied, r);
  return 0;
}
