// Placeholder: the sire and grandsire scan lands with ancestor discovery.
#include "search/steps.h"

namespace tav {
bool ancscan(Ctx&) { return false; }
}  // namespace tav
