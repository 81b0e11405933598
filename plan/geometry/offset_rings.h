// One offset of a region as toolpaths in cutting order.
#pragma once

#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"

namespace qvd {

// The contours of geode::offset_arcs(region, d) (d > 0 grows, d < 0 shrinks)
// as open paths, one per contour, each ending on its own start: flattened
// within c / 3, ordered so that every contour comes after the contours nested
// inside it, and among those whose turn has come the one with the point
// nearest to the previous start (first the origin) next, started at that
// point; then fitted with arcs within 2c / 3. When swept is given it receives
// the offset region offset back by -sign(d) (|d| + c / 10): the area the
// tool sweeps, slightly enlarged past the region's boundary. An empty offset
// gives empty results.
geode::Nested<geode::CircleArc> offset_rings(const geode::Nested<geode::CircleArc>& region, geode::real d,
                                             geode::real c, geode::Nested<geode::CircleArc>* swept);

}  // namespace qvd
