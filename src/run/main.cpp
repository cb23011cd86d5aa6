#include <unistd.h>

#include <cstdio>
#include <new>

#include "run/driver.h"
#include "base/tablesize.h"

// The reference build (TAVREL_REFERENCE_SCAN) runs the reference scans: the same
// reports, by the plain row-by-row search that the fast one is measured against.
#ifdef TAVREL_REFERENCE_SCAN
constexpr bool kRefScan = true;
#else
constexpr bool kRefScan = false;
#endif

int main(int argc, char** argv) {
  // Standard output sent to a file or a pipe is written in large blocks (a search
  // writes a line for many animals); on a terminal it stays line by line.
  static char out[size_t{1} << 16];
  if (::isatty(1) != 1) std::setvbuf(stdout, out, _IOFBF, sizeof out);
  // Every table is created with its own check; this catches what is left (a
  // buffer of the serial phases), so a failed allocation still ends with a message.
  try {
    return tav::run(argc, argv, kRefScan);
  } catch (const std::bad_alloc&) {
    tav::out_of_memory("run");
  }
}
