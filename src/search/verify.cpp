// Placeholder: parent verification lands with the search core.
#include "search/steps.h"

namespace tav {
void check_dam(Ctx&) {}
void check_sire(Ctx& c) { c.a.set_kind("SIRE"); }
void check_mgs(Ctx&) {}
}  // namespace tav
