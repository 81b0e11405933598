// The gauge pin clamped in the rotary axis's jaws, as the locating routine
// probes it.
#pragma once

#include <memory>
#include <vector>

#include "sim_probe_solids.h"

namespace sim {

// From the values X0, X1, CY, CZ, R, E, PHASE: a cylinder of radius R along X
// from X0 to X1 whose centre sits E off the rotation axis (CY, CZ), at PHASE
// degrees from +Y toward +Z when A is 0, and turns with A (degrees, Y toward
// Z for positive A). Null unless there are seven values, R > 0 and E >= 0.
std::unique_ptr<Solid> makeGaugePin(const std::vector<double>& values);

}  // namespace sim
