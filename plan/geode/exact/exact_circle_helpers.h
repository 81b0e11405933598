// Exact constructions and tests on single arcs, apart from any arrangement:
// crossings of curves and arcs, points on arcs, boxes of arcs, and arcs taken
// back to design coordinates. Callers query arrangements with them (nearest
// points on a contour, whether a straight move crosses a contour).
#pragma once

#include <optional>

#include "geode/exact/arc_contours.h"
#include "geode/shapes/box.h"
#include "geode/shapes/circle_arc.h"
#include "geode/exact/exact_circle.h"
#include "geode/exact/quantizer.h"
#include "geode/exact/vertex_set.h"

namespace geode {

// An arc as the predicates see it: its curve and end points by reference,
// into a VertexSet or to curves the caller keeps alive while the view is
// used. It runs from src to dst counter-clockwise around a circle (along a
// line's direction) when positive; a full circle starts and ends at src.
struct ExactArcView {
  const ExactCircle* circle = nullptr;
  ExactPoint src, dst;
  bool positive = true;
  bool full = false;
};

// The view of an arc of a VertexSet's contours.
ExactArcView arc_view(const VertexSet& vertices, const ExactArc& arc);

// An exact point that holds its curves by value, so that it outlives the
// VertexSet or the query it came from: a grid point or a crossing of two
// curves, with the enclosure of its coordinates.
class ExactIntersection {
 public:
  ExactIntersection() = default;
  // A copy of a grid point or a crossing (not of a Hit).
  explicit ExactIntersection(const ExactPoint& point);

  // The point for the predicates; it refers to this object's curves, so it
  // is valid while this object is neither moved nor destroyed.
  ExactPoint point() const;
  // The midpoint of the coordinate enclosure.
  Vec2 approximate() const { return Vec2(x_.mid(), y_.mid()); }

 private:
  ExactPoint::Kind kind_ = ExactPoint::Given;
  signed char root_ = 0;
  Vec2i64 grid_;
  ExactCircle a_, b_;
  Interval x_, y_;
};

// Up to two points that two curves or arcs share.
struct ExactCrossings {
  int count = 0;
  ExactPoint points[2];

  const ExactPoint* begin() const { return points; }
  const ExactPoint* end() const { return points + count; }
};

// All of the following need an active UpwardRounding.

// The points two different curves share: none, a tangent point or the
// crossing of two lines, or two crossings. The points refer to a and b.
ExactCrossings intersections_if_any(const ExactCircle& a, const ExactCircle& b);
// The points two arcs share, end points included. Arcs on one curve share
// their overlap: then the result holds the end points of each arc that lie on
// the other (at most two), so it is empty exactly when they do not meet. The
// points refer to the arcs' curves.
ExactCrossings intersections_if_any(const ExactArcView& a, const ExactArcView& b);

// Whether p, a point of the arc's curve, lies on the arc with its end points
// (contains) or strictly between them (interior_contains).
bool contains(const ExactArcView& arc, const ExactPoint& p);
bool interior_contains(const ExactArcView& arc, const ExactPoint& p);

// The angle from `from` to `to` counter-clockwise around a circle, in
// [0, 2 pi): from the chord and the radius for a short chord (every arc of a
// huge circle has one), with the exact turn choosing between the minor and
// the major arc; from the directions of the ends otherwise.
double swept_angle(const ExactCircle& circle, const ExactPoint& from, const ExactPoint& to);

// A pseudo-angle of a non-zero v in [0, 4) without trigonometry: it grows
// with the counter-clockwise angle from +x, by 1 to 2 per radian, and is
// exactly k at k quarter turns.
double quarter_turns(const Vec2& v);

// A box around the arc: its end points' enclosures and the extreme points of
// its circle that lie on it or next to its ends (found in doubles, no exact
// predicate), padded by a grid unit.
Box2 bounding_box(const ExactArcView& arc);

// The grid curve of the arc from x0 to x1 with bulge q: the line through the
// two points for q = 0 (or a circle too flat for the grid), otherwise the
// circle with the arc's centre and radius rounded to integers. None when the
// points coincide.
std::optional<ExactCircle> construct_circle_center_and_radius(const Vec2i64& x0, const Vec2i64& x1, real q);

// The grid circle of the arc from x0 to x1 (grid coordinates, unrounded)
// with bulge q != 0: its centre and radius worked out in long doubles (a
// nearly straight arc's centre lies so far out that doubles would misplace
// it by a grid unit) and rounded to integers, the radius at least 1. None
// when the circle is too large for the predicates' fast range (it is then
// taken as a line).
std::optional<ExactCircle> grid_circle_of_arc(const Vec2& x0, const Vec2& x1, real q);

// The arc's start in design coordinates with its bulge (0 on a line). The
// arc must not be a full circle.
CircleArc unquantize_arc(const Quantizer<real, 2>& quantizer, const ExactArcView& arc);

}  // namespace geode
