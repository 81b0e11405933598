// A jaw of the rotary axis's chuck: a bar standing out of the chuck face
// that turns with A, which a tool turning the axis may meet.
#pragma once

#include <memory>
#include <vector>

#include "sim_probe_solids.h"

namespace sim {

// From the values X0, X1, CY, CZ, R0, R1, W, PHASE: a bar along X from X0 to
// X1 whose section is a W wide rectangle reaching from R0 to R1 from the
// rotation axis (CY, CZ), centred at PHASE degrees from +Y toward +Z when A
// is 0, turning with A as the gauge pin does. The tool is a vertical
// cylinder from its tip up: it meets the bar when any part of the bar above
// the tip lies within its radius. Null unless there are eight values,
// 0 <= R0 < R1 and W > 0.
std::unique_ptr<Solid> makeJaw(const std::vector<double>& values);

}  // namespace sim
