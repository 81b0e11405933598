// Arc pieces of the interpreter as polylines, for the sinks that draw them.
#pragma once

#include "geode/math/array.h"
#include "motion/machine_coordinates.h"
#include "motion/machine_modes.h"

namespace qvd {

// Chord tolerance (mm) of the drawn arcs.
constexpr double kArcDrawTolerance = 0.01;

// The arc piece from start to end with bulge q in plane as polyline points
// within tolerance of the arc, start left out and end last (exactly). The
// plane's normal axis and A, B, C move evenly from point to point, so a
// helix rises by equal steps. Start and end are fully specified.
geode::Array<MachineCoordinates> subdivide_arc_piece(const MachineCoordinates& start,
                                                     const MachineCoordinates& end, double q,
                                                     ActivePlane plane,
                                                     double tolerance = kArcDrawTolerance);

}  // namespace qvd
