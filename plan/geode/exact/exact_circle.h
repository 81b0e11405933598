// The exact curves and points of the arc arrangement, on the integer grid of
// a quantizer: circles with integer centre and radius, straight lines through
// grid points, and points that are grid points or crossings of two curves.
#pragma once

#include "geode/exact/exact_interval.h"
#include "geode/math/vector.h"

namespace geode {

using ExactWide = __int128;

// A circle with integer centre and integer radius > 0, or, with radius 0, the
// straight line {p : cross(direction, p) == offset} whose integer direction is
// primitive with a canonical sign (x > 0, or x == 0 and y > 0), so that equal
// curves have equal fields. Lines count as circles of infinite radius.
struct ExactCircle {
  Vec2i64 center;
  long long radius = 0;
  Vec2i64 direction;
  ExactWide offset = 0;

  bool is_line() const { return radius == 0; }

  static ExactCircle circle(const Vec2i64& center, long long radius);
  // The line through two different grid points.
  static ExactCircle line(const Vec2i64& a, const Vec2i64& b);
  // The line through a grid point with the given non-zero direction.
  static ExactCircle line_through(const Vec2i64& p, const Vec2i64& direction);
};

// Circles from this radius on (nearly straight arcs) are huge: their points
// lie far from their centres, and the predicates guard against cancellation.
constexpr long long kHugeRadius = 1ll << 40;

bool operator==(const ExactCircle& a, const ExactCircle& b);
inline bool operator!=(const ExactCircle& a, const ExactCircle& b) { return !(a == b); }
struct ExactCircleHash {
  size_t operator()(const ExactCircle& c) const;
};

// An exact point as the predicates see it: a grid point, a crossing of two
// curves, or the point of a curve at the height of another point (the hit of
// a horizontal ray). Crossing convention: for two circles a and b the roots
// are a's centre + (A d + root sqrt(P M) perp(d)) / 2D with d = b's centre -
// a's centre, D = |d|^2, A = D + ra^2 - rb^2, P = (ra + rb)^2 - D,
// M = D - (ra - rb)^2 (root +1 lies left of the line from a's centre to b's);
// for a circle a and a line b, a's centre + (e perp(u) + root sqrt(r^2 |u|^2 -
// e^2) u) / |u|^2 with u the line's direction and e = offset - cross(u, centre);
// two lines cross once (root 0), as does a tangent pair. A hit lies on curve a
// at the y of y_source, x = centre.x + root sqrt(r^2 - (y - centre.y)^2) on a
// circle. x and y always enclose the exact point.
struct ExactPoint {
  enum Kind : unsigned char { Given, Crossing, Hit };
  Kind kind = Given;
  signed char root = 0;
  Vec2i64 given;
  const ExactCircle* a = nullptr;
  const ExactCircle* b = nullptr;
  const ExactPoint* y_source = nullptr;
  Interval x, y;

  static ExactPoint grid(const Vec2i64& p);
  // The crossing with its enclosure (computed here).
  static ExactPoint crossing(const ExactCircle& a, const ExactCircle& b, int root);
  // The hit of curve a at the height of y_source (which must outlive it).
  static ExactPoint hit(const ExactCircle& a, const ExactPoint& y_source, int root);

  // A tighter enclosure than x and y, worked out again in long doubles for
  // the predicates' second filter; false for curves outside the fast range.
  // Needs an active UpwardRounding.
  bool enclose_tightly(LongInterval& x, LongInterval& y) const;
};

// How a curve leaves a point: along a circle counter-clockwise (positive) or
// clockwise, along a line with (positive) or against its direction; or a
// straight pseudo-direction (curve null) such as a ray.
struct Departure {
  const ExactCircle* curve = nullptr;
  bool positive = true;
  Vec2i64 pseudo_direction;
};

// The exact predicates. Each is decided by interval arithmetic when that
// suffices and by exact algebraic arithmetic otherwise; all need an active
// UpwardRounding. Curves passed as a pair must be different.

// The crossing of two lines when it is a grid point.
bool grid_crossing_of_lines(const ExactCircle& a, const ExactCircle& b, Vec2i64& point);
// Number of points two different curves share: 0, 1 (tangent) or 2.
int intersection_count(const ExactCircle& a, const ExactCircle& b);
// Order of two points of curve c: by counter-clockwise angle from the +x
// direction around a circle, along the direction of a line; -1, 0 or +1.
int compare_along(const ExactCircle& c, const ExactPoint& p, const ExactPoint& q);
// Lexicographic order by x, then y: -1, 0 or +1.
int compare_xy(const ExactPoint& p, const ExactPoint& q);
int compare_x(const ExactPoint& p, const ExactPoint& q);
// Counter-clockwise order of two departures from point v: by the angle of
// their tangents from the +x direction, equal tangents by signed curvature
// (turning right first). 0 only for the same departure.
int compare_departures(const ExactPoint& v, const Departure& a, const Departure& b);
// Sign of the cross product of the tangents of two departures from v: +1
// when b's tangent turns counter-clockwise from a's by less than a half turn.
int tangent_turn(const ExactPoint& v, const Departure& a, const Departure& b);
// Number of points of curve c at the height of p: 0, 1 (a tangent, or a
// sloped line) or 2; -1 when c is a horizontal line through p.
int horizontal_hit_count(const ExactCircle& c, const ExactPoint& p);
// Sign of cross(p - centre, q - centre) for a circle c: positive when q lies
// counter-clockwise of p by less than a half turn.
int turn_sign(const ExactCircle& c, const ExactPoint& p, const ExactPoint& q);

}  // namespace geode
