// Region operations on circle-arc and polygon contours by winding number:
// union, intersection and difference of regions, and fill rules.
#pragma once

#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"

namespace geode {

// The area where the winding number of the contours (all read as closed)
// exceeds depth, as contours that do not overlap or cross: counter-clockwise
// around material, clockwise around holes; areas that touch at a point stay
// separate contours. Depth 0 of a region is its union (overlaps merge,
// clockwise contours cut holes); two regions one after the other at depth 1
// give their intersection; a region followed by another whose contours were
// reversed (reverse_arcs), at depth 0, gives their difference.
//
// Exact on the arcs rounded to a grid of 2^-29 of the input's size (1 nm on
// a 1 m design): any input, however degenerate (repeated or coincident
// shapes, tangent circles, zero-length edges, empty and one-vertex contours),
// gives a valid result; arcs and points of the result are rounded to doubles.
// An arc that bends from its chord by less than the grid is taken as that
// chord, whatever its bulge or radius, and moves nothing else: the grid
// comes from the arcs' boxes, which stay within their chords' boxes grown by
// their sagittas. Deterministic and thread-safe. O((n + k) log n) for n arcs
// and k crossings.
// Throws ValueError for a non-finite point or bulge, and with a sentence for
// the user when the arcs cross more than 2,000,000 times and more than 24
// times per arc (quadratically often, as random long segments do).
Nested<CircleArc> split_circle_arcs(const Nested<CircleArc>& arcs, int depth);
// The area of odd winding number.
Nested<CircleArc> split_arcs_by_parity(const Nested<CircleArc>& arcs);
// The area where the winding number exceeds depth, contour i counted
// weights[i] times (one weight per contour, negative ones against its
// direction): one operation where repeated copies of a contour would make
// the arrangement larger. Throws as split_circle_arcs does.
Nested<CircleArc> split_weighted_circle_arcs(const Nested<CircleArc>& arcs, RawArray<const signed char> weights,
                                             int depth);
// The same and, when asked for, the area where the weighted winding number
// differs from depth (a bounded area only for depth 0), both from one
// arrangement.
struct WeightedSplit {
  Nested<CircleArc> above, not_equal;
};
WeightedSplit split_weighted_circle_arcs_both(const Nested<CircleArc>& arcs, RawArray<const signed char> weights,
                                              int depth, bool with_not_equal);

// The same on straight polygons: winding number above depth, other than
// depth, and with winding number minus depth odd.
Nested<Vec2> split_polygons(const Nested<Vec2>& polygons, int depth);
Nested<Vec2> split_polygons_neq(const Nested<Vec2>& polygons, int depth);
Nested<Vec2> split_polygons_parity(const Nested<Vec2>& polygons, int depth);

}  // namespace geode
