// Greedy removal of arc vertices within a tolerance.
#pragma once

#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"

namespace qvd {

// Removes vertices by merging two neighbouring arcs into one, cheapest merge
// first, while the change stays within tolerance. A merge either replaces the
// two arcs by the arc through their three vertices (cost: the larger change
// of sagitta of the two replaced arcs) or lets one arc grow over its short
// neighbour (cost: the short arc's length times 1 + |q| of the other). Each
// merge takes its cost out of the smaller budget of the two arcs it joins,
// so the costs along the merges that built any output arc stay within the
// tolerance. A merged arc whose sagitta lies below the rounding of its end
// coordinates (16 eps times their largest magnitude, eps = 2^-52) is written
// straight, with bulge exactly 0, its sagitta added to the merge's cost.
// Arcs of a half circle or more (|q| >= 1) only ever absorb a short
// neighbour; they are never merged through nor dropped.
//
// Every output vertex is an input vertex, unmoved, in input order; the end
// vertices of an open contour always survive; a closed contour keeps at least
// two vertices and starts at its first surviving vertex. Contours of fewer
// than two vertices come back unchanged; tolerance 0 changes nothing.
// O(n log n).
geode::Array<geode::CircleArc> simplify_arc_contour(geode::RawArray<const geode::CircleArc> contour,
                                                    geode::real tolerance, bool closed);
// simplify_arc_contour of every contour, one output contour per input contour.
geode::Nested<geode::CircleArc> simplify_arcs(const geode::Nested<geode::CircleArc>& region,
                                              geode::real tolerance, bool closed);

}  // namespace qvd
