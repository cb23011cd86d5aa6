#include "run/driver.h"

// The reference build (TAVREL_REFERENCE_SCAN) runs the reference scans: the same
// reports, by the plain row-by-row search that the fast one is measured against.
#ifdef TAVREL_REFERENCE_SCAN
constexpr bool kRefScan = true;
#else
constexpr bool kRefScan = false;
#endif

int main(int argc, char** argv) { return tav::run(argc, argv, kRefScan); }
