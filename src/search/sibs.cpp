// Placeholder: full-sib walks land with the search core.
#include "search/steps.h"

namespace tav {
void sibs_through_dam(Ctx&) {}
void sibs_through_sire(Ctx&) {}
}  // namespace tav
