// The area inside a closed contour by parity, grown by a distance, built from
// the band along the contour instead of the sweeps along every piece of the
// area's boundary: a contour of a few long edges that cross each other many
// times cuts its area into thousands of faces, each of whose corners the
// plain offset would sweep.
#pragma once

#include <optional>

#include "geode/math/nested.h"
#include "geode/shapes/circle_arc.h"

namespace qvd {

// The points within d (> 0) of the closed contour, together with its parity
// area: geode::offset_arcs(geode::split_arcs_by_parity(contour), d). Empty
// when pieces of the contour run along each other (retraced edges, which
// bound no area), or when an edge has no length; the caller then offsets the
// area itself.
std::optional<geode::Nested<geode::CircleArc>> grown_parity_region(geode::RawArray<const geode::CircleArc> contour,
                                                                    double d);

}  // namespace qvd
