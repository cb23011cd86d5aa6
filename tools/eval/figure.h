// The evaluation figure: histograms of the sire-check and dam-check percentages of
// true and of planted-wrong recorded parents, with the 40, 60 and 80 thresholds, as
// one self-contained SVG document.
#pragma once

#include <string>

#include "eval/tally.h"

namespace teval {

std::string check_figure(const EvalResult& r);

}  // namespace teval
