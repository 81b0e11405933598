// Outlines swept by Gerber apertures along lines and arcs, and the bulges of
// Gerber arcs.
#pragma once

#include <vector>

#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"

namespace qvd {

// The area swept by an axis-aligned w x h rectangle centred on a point moving
// from p0 to p1: a rectangle for axis-parallel moves, else a hexagon; always
// counter-clockwise, the same for both directions of travel.
geode::Nested<geode::CircleArc> stroke_rectangle_outline(const geode::Vec2& p0, const geode::Vec2& p1,
                                                         double w, double h);

// The band of half width r around the arc from p0 to p1 with bulge b, with
// round ends, counter-clockwise. A band wider than the arc's radius overlaps
// itself; a straight arc (b = 0) gives the straight band.
geode::Nested<geode::CircleArc> thick_arc_outline(const geode::Vec2& p0, const geode::Vec2& p1, double b,
                                                  double r);

// The band of half width r along the segment p0 -> p1 with round ends; p0
// must differ from p1.
geode::Array<geode::CircleArc> round_band_outline(const geode::Vec2& p0, const geode::Vec2& p1, double r);

// The union of the round bands of half width r along the polyline through
// `points` (at least two, consecutive points distinct), as one
// counter-clockwise contour: the bands' sides, round caps at both ends, an
// arc round the outer side of each corner and the crossing of the sides on
// the inner side.
geode::Array<geode::CircleArc> round_chain_outline(const std::vector<geode::Vec2>& points, double r);

// Whether round_chain_outline gives the union of the bands of
// points + [next], given that it does for `points` (two or more): the new
// band keeps a margin beyond 2r from every band but the one before, which
// turns into it without turning back, whose far end it keeps clear of, and
// whose inner side stays long enough for both corners' crossings.
bool round_chain_extends(const std::vector<geode::Vec2>& points, const geode::Vec2& next, double r);

// The bulge of the arc of at most 180 degrees with radius R and half chord h:
// (R - sqrt(R^2 - h^2)) / h; 1 (a half circle) where rounding makes h exceed
// R, 0 for a zero chord or radius.
double arc_bulge(double radius, double half_chord);

}  // namespace qvd
