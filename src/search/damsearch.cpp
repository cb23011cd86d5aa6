// Placeholder: the dam search lands with dam discovery.
#include "search/steps.h"

namespace tav {
void dam_search(Ctx&, int32_t) {}
}  // namespace tav
