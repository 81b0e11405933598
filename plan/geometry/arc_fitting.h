// Conversions between circle-arc contours and polylines.
#pragma once

#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"
#include "geode/math/vector.h"

namespace qvd {

// Appends points approximating the arc from points.back() to end with bulge
// q, so that the chords stay within tolerance of the arc; end is always
// appended last, every added point lies on the arc, spaced evenly along the
// chord. Arcs of 120 degrees or more are halved first. points must not be
// empty; a non-finite q fails the check "isfinite(q)", and a tolerance so
// small (or 0) that the point count overflows throws geode::ValueError.
void add_subdivided_arc(geode::Array<geode::Vec2>& points, const geode::Vec2& end, geode::real q,
                        geode::real tolerance);

// The contour as points: its first vertex, then every arc subdivided (arc i
// from vertex i to i + 1 with the bulge of vertex i), and when closed the arc
// from the last vertex back to the first, so the first point ends the list
// again. Every vertex is an output point. Empty contour: empty result.
geode::Array<geode::Vec2> arcs_to_polyline(geode::RawArray<const geode::CircleArc> contour,
                                           bool closed, geode::real tolerance);
// arcs_to_polyline of every contour, one polyline per contour (empty ones kept).
geode::Nested<geode::Vec2> arcs_to_polylines(const geode::Nested<geode::CircleArc>& contours,
                                             bool closed, geode::real tolerance);

// Replaces runs of polyline segments by single arcs that pass within
// tolerance of every point of the run, greedily, shortest runs first. Every
// output vertex is an input point, in input order; |q| <= 1 throughout. Open:
// the result starts at the first point and ends with the last point with
// q = 0. Closed: the result starts at the first run that was not absorbed by
// its predecessor, so not necessarily at point 0. No points: empty result. An
// open polyline of one point, or a negative tolerance, fails an internal
// check (geode::AssertionError). O(n log n) plus the walks over the runs.
geode::Array<geode::CircleArc> fit_arcs(geode::RawArray<const geode::Vec2> points,
                                        geode::real tolerance, bool closed);
// fit_arcs of every polyline, one contour per polyline (empty ones kept).
geode::Nested<geode::CircleArc> fit_arc_contours(const geode::Nested<geode::Vec2>& polylines,
                                                 geode::real tolerance, bool closed);

// Bulge of the arc from a to b that passes through c: 0 when c lies between
// a and b on their line, 1 for the counter-clockwise half circle.
geode::real arc_q_through(const geode::Vec2& a, const geode::Vec2& b, const geode::Vec2& c);

}  // namespace qvd
