// Placeholder: the great-grandsire step lands with ancestor discovery.
#include "search/steps.h"

namespace tav {
void mggs_step(Ctx&) {}
}  // namespace tav
