// An upright prism: a polygon in its own plane, turned about its own origin
// and placed on the bed, standing from Z0 to Z1. It stands for fixtures
// whose outline matters to a probe: a bracket screwed to the bed, a raised
// spoilboard turned by a small angle, an L-bracket.
#pragma once

#include <memory>
#include <vector>

#include "sim_probe_solids.h"

namespace sim {

// From the values of "prism:X,Y,DEG,Z0,Z1,PX1,PY1,PX2,PY2,…": the polygon's
// corners (at least three, in order, either turn) in its own frame, turned
// by DEG degrees counter-clockwise about that frame's origin, which lands on
// machine (X, Y). Null when the values do not make one.
std::unique_ptr<Solid> makePrism(const std::vector<double>& values);

}  // namespace sim
