// Placeholder: the sire and grandsire verdicts land with ancestor discovery.
#include "search/steps.h"

namespace tav {
Next ancverdict(Ctx&) { return Next::kDone; }
Next mgs_finish(Ctx&) { return Next::kDone; }
}  // namespace tav
