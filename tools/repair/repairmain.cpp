// tavrel-repair: a second opinion on every recorded parent of a tavrel working
// directory, and a suggested pedigree to act on.
#include <cstdio>
#include <string>

#include "repair/repair.h"

int main(int argc, char** argv) {
  trep::Options o;
  std::string err;
  if (!trep::parse_options(argc, argv, o, err)) {
    std::fprintf(stderr, "tavrel-repair: %s\n%s", err.c_str(), trep::kUsage);
    return trep::kExitUsage;
  }
  if (o.help) {
    std::fputs(trep::kUsage, stdout);
    return 0;
  }
  if (o.version) {
    std::printf("tavrel-repair %s\n", TAVREL_VERSION);
    return 0;
  }
  return trep::run_repair(o, argv[0], stdout);
}
