// Boolean operations on arc regions.
#pragma once

#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"

namespace qvd {

// The union of a set of contours that may overlap: geode::split_circle_arcs
// at depth 0, so counter-clockwise contours add and clockwise ones cut.
geode::Nested<geode::CircleArc> union_arcs(const geode::Nested<geode::CircleArc>& arcs);

// The part of region a outside region b: b's contours reversed, followed by
// a's, split at winding depth 0 (geode::split_circle_arcs). Inside a only the
// winding is 1, inside b only -1, inside both 0. Exceptions of the geometry
// layer pass through.
geode::Nested<geode::CircleArc> subtract_arcs(const geode::Nested<geode::CircleArc>& a,
                                              const geode::Nested<geode::CircleArc>& b);

// The region grown by d and the result grown by -d (geode::offset_arcs). For
// d > 0 this closes gaps, slots and notches narrower than 2d and joins parts
// closer than 2d; for d < 0 it removes parts narrower than 2|d|. Edges away
// from such places keep their position.
geode::Nested<geode::CircleArc> round_trip_offset_arcs(const geode::Nested<geode::CircleArc>& region,
                                                       geode::real d);

}  // namespace qvd
