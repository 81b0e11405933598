// Circle-arc contours: a vertex and the bulge of the arc to the next vertex.
#pragma once

#include <ostream>

#include "geode/shapes/box.h"
#include "geode/math/nested.h"
#include "geode/math/rotation.h"
#include "geode/math/vector.h"

namespace geode {

// One vertex of an arc contour. q = tan(theta/4) where theta is the signed
// angle the arc to the next vertex sweeps, positive counter-clockwise; 0 is a
// straight segment, |q| = 1 a half circle, |q| > 1 more than a half circle.
// A closed contour is an Array<CircleArc> whose arc i runs from vertex i to
// vertex i+1 (the last one back to vertex 0); a region is a
// Nested<CircleArc> whose counter-clockwise contours are material and whose
// clockwise contours are holes. A full circle is two half arcs.
struct CircleArc {
  Vec2 x;
  real q = 0;

  CircleArc() = default;
  CircleArc(const Vec2& x, real q) : x(x), q(q) {}
  CircleArc(real x, real y, real q) : x(x, y), q(q) {}
};

inline bool operator==(const CircleArc& a, const CircleArc& b) { return a.x == b.x && a.q == b.q; }
inline bool operator!=(const CircleArc& a, const CircleArc& b) { return !(a == b); }
std::ostream& operator<<(std::ostream& out, const CircleArc& arc);

// One arc from x0 to x1 with bulge q (conventions as CircleArc).
struct ArcSegment {
  Vec2 x0, x1;
  real q = 0;

  ArcSegment() = default;
  ArcSegment(const Vec2& x0, const Vec2& x1, real q) : x0(x0), x1(x1), q(q) {}

  // Signed swept angle, 4 atan(q).
  real angle() const;
  // The point halfway along the arc.
  Vec2 midpoint() const;
  // Centre and radius of the arc's circle; q must not be 0 (a straight
  // segment has no finite centre) and x0 must differ from x1.
  Vec2 center() const;
  real radius() const;
  real length() const;
  // The axis-aligned box of the arc, including its extreme points.
  Box2 bounding_box() const;
  // The turn by theta/2: applied to the unit chord direction it gives the
  // tangent at x1; its inverse gives the tangent at x0.
  Rotation<Vec2> d_to_tangent_rotation() const;
  // Unit tangents in the direction of travel at x0 and x1.
  Vec2 start_tangent() const;
  Vec2 end_tangent() const;
  // The same arc traversed from x1 to x0.
  ArcSegment reversed() const { return ArcSegment(x1, x0, -q); }
};

// Length of the arc from x0 to x1 with bulge q (the chord length for q = 0).
real arc_length(const Vec2& x0, const Vec2& x1, real q);
// Axis-aligned box of the arc from x0 to x1 with bulge q, in any rounding
// mode: for an arc of up to a half circle it lies within the chord's box
// grown by the sagitta (|q| times half the chord), whatever the radius.
Box2 arc_bounding_box(const Vec2& x0, const Vec2& x1, real q);
// Signed area between the chord x0 -> x1 and the arc: positive when the arc
// bulges to the right of the chord (q > 0), so that the polygon area of the
// vertices plus these segment areas is the area of the contour.
real arc_segment_area(const Vec2& x0, const Vec2& x1, real q);

// Signed area of a closed contour or of a region (sum over its contours),
// positive counter-clockwise. Empty contours add nothing.
real circle_arc_area(RawArray<const CircleArc> contour);
real circle_arc_area(const Nested<CircleArc>& region);

// The same curves traversed the other way, in place: orientation and area
// sign flip, the points and arcs stay. Every contour is read as closed.
void reverse_arcs(RawArray<CircleArc> contour);
void reverse_arcs(Nested<CircleArc>& region);

// Axis-aligned box of a closed contour or a region (empty box for no arcs).
Box2 bounding_box(RawArray<const CircleArc> contour);
Box2 bounding_box(const Nested<CircleArc>& region);

// The polygons as contours of straight arcs (every bulge 0), and back: the
// vertices of arc contours with their bulges dropped. Same contour structure.
Nested<CircleArc> straight_arcs(const Nested<Vec2>& polygons);
Nested<Vec2> arc_vertices(const Nested<CircleArc>& arcs);

// Arc i of a closed contour, from vertex i to the next (wrapping).
inline ArcSegment arc_segment(RawArray<const CircleArc> contour, int i) {
  const int j = i + 1 == contour.size() ? 0 : i + 1;
  return ArcSegment(contour[i].x, contour[j].x, contour[i].q);
}

}  // namespace geode
