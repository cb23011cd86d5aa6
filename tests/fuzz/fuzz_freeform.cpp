// Free-form records: any text is read as records of integers and texts, or
// rejected with an input error.
#include <cstring>

#include "harness.h"
#include "input/freeform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavfuzz::install_hook();
  tav::TextFile f;
  f.open_text("fuzz.txt", std::string(reinterpret_cast<const char*>(data), size));
  int32_t a = 0, b = 0;
  char t1[1], t2[17];
  const tav::FreeField fields[4] = {tav::FreeField::chars(t1, 1), tav::FreeField::integer(&a),
                                    tav::FreeField::integer(&b), tav::FreeField::chars(t2, 17)};
  try {
    while (tav::read_record(f, fields, 4)) {
    }
  } catch (const tavfuzz::RunEnded&) {
  }
  return 0;
}
