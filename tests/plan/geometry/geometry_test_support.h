// Distances and random shapes shared by the geometry tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>

#include "geode/shapes/circle_arc.h"
#include "geode/core/constants.h"
#include "geode/math/nested.h"
#include "geode/shapes/segment.h"
#include "geode/trees/box_tree.h"

namespace qvd::testing {

using geode::ArcSegment;
using geode::Array;
using geode::CircleArc;
using geode::Nested;
using geode::RawArray;
using geode::real;
using geode::Vec2;

constexpr real kPi = geode::pi;

// Lists given as arrays, for regions built from named contours.
// A counter-clockwise axis-aligned rectangle.
inline Array<CircleArc> square(real x0, real y0, real x1, real y1) {
  return {CircleArc(x0, y0, 0), CircleArc(x1, y0, 0), CircleArc(x1, y1, 0), CircleArc(x0, y1, 0)};
}
// The same rectangle as a polygon.
inline Array<Vec2> square_polygon(real x0, real y0, real x1, real y1) {
  return {Vec2(x0, y0), Vec2(x1, y0), Vec2(x1, y1), Vec2(x0, y1)};
}
inline Array<CircleArc> reversed(Array<CircleArc> contour) {
  geode::reverse_arcs(contour.raw());
  return contour;
}
inline Array<Vec2> reversed(Array<Vec2> polygon) {
  polygon.reverse();
  return polygon;
}
// An open straight path through the points.
inline Array<CircleArc> path(std::initializer_list<Vec2> points) {
  Array<CircleArc> p;
  for (const Vec2& x : points) p.append(CircleArc(x, 0));
  return p;
}
// A circle made of two half arcs, counter-clockwise unless told otherwise.
inline Array<CircleArc> disc(const Vec2& center, real radius, bool counter_clockwise = true) {
  const real q = counter_clockwise ? 1 : -1;
  return {CircleArc(center + Vec2(radius, 0), q), CircleArc(center - Vec2(radius, 0), q)};
}

template<class T> Nested<T> nested(std::initializer_list<Array<T>> lists) {
  Nested<T> result;
  for (const Array<T>& list : lists) result.append(list);
  return result;
}

// A 10 by 10 square region at the origin.
inline const Nested<CircleArc> kSquare = nested<CircleArc>({square(0, 0, 10, 10)});

inline void expect_near(const Vec2& a, const Vec2& b, real tolerance = 1e-12) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
}

// The point a fraction t along an arc. An arc of bulge below 1e-5 is taken
// as the parabola through its ends and midpoint, which differs from it by
// q^2 times its sagitta: its far centre would spoil the point in doubles.
inline Vec2 arc_point_at(const ArcSegment& arc, real t) {
  const Vec2 chord = arc.x1 - arc.x0;
  if (std::abs(arc.q) < 1e-5 || arc.x0 == arc.x1) return arc.x0 + t * chord + chord.rotate_right_90() * (2 * arc.q * t * (1 - t));
  const Vec2 c = arc.center();
  return c + geode::Rotation<Vec2>::from_angle(arc.angle() * t) * (arc.x0 - c);
}

// Distance from p to the arc: the circle points on the bulge side of the
// chord form the arc, so p's projection onto the circle counts only there.
// Nearly straight arcs are measured to their parabola, as above.
inline real arc_point_distance(const ArcSegment& arc, const Vec2& p) {
  if (std::abs(arc.q) < 1e-5 || arc.x0 == arc.x1) {
    const Vec2 chord = arc.x1 - arc.x0;
    const real length2 = sqr_magnitude(chord);
    const real t = length2 > 0 ? dot(p - arc.x0, chord) / length2 : 0;
    if (t <= 0 || t >= 1) return std::min(magnitude(p - arc.x0), magnitude(p - arc.x1));
    const real length = std::sqrt(length2);
    // Distance to the left of the chord, less the arc's own (to the right for q > 0).
    return std::abs(cross(chord, p - arc.x0) / length + 2 * arc.q * length * t * (1 - t));
  }
  const Vec2 c = arc.center();
  const real r = arc.radius();
  const Vec2 on_circle = c + geode::normalized(p - c) * r;
  const Vec2 chord = arc.x1 - arc.x0;
  const real side = cross(chord, on_circle - arc.x0),
             bulge_side = cross(chord, arc.midpoint() - arc.x0);
  if (side * bulge_side >= 0) return std::abs(magnitude(p - c) - r);
  return std::min(magnitude(p - arc.x0), magnitude(p - arc.x1));
}

// Distance from p to the nearest arc of the contour.
inline real contour_point_distance(RawArray<const CircleArc> contour, bool closed, const Vec2& p) {
  const int arcs = closed ? contour.size() : contour.size() - 1;
  real best = contour.empty() ? std::numeric_limits<real>::infinity() : magnitude(p - contour[0].x);
  for (int i = 0; i < arcs; i++)
    best = std::min(best, arc_point_distance(geode::arc_segment(contour, i), p));
  return best;
}

// How far apart two regions' boundaries lie: the largest distance from a
// point of one boundary (its vertices and seven more points on every arc)
// to the other boundary, both ways; infinite when only one region is empty.
// A corner sharper than a right angle moves by e / sin(angle) when its sides
// move by e, so `scaled` takes the distance from such a corner times the
// sine of its angle: the sides' own move. O((n + m) log(n + m)).
struct BoundaryGap {
  real largest = 0, scaled = 0;
};

// The sine of the corner's angle at vertex i of a contour, or 1 where the
// angle is a right angle or wider.
inline real corner_sine(RawArray<const CircleArc> contour, int i) {
  const int n = contour.size();
  const ArcSegment in = geode::arc_segment(contour, (i + n - 1) % n), out = geode::arc_segment(contour, i);
  if (in.x0 == in.x1 || out.x0 == out.x1) return 1;
  const Vec2 back = -in.end_tangent(), ahead = out.start_tangent();
  return dot(back, ahead) > 0 ? std::abs(cross(back, ahead)) : 1;
}

inline BoundaryGap boundary_gap(const Nested<CircleArc>& a, const Nested<CircleArc>& b) {
  BoundaryGap gap;
  for (const Nested<CircleArc>* from : {&a, &b}) {
    const Nested<CircleArc>& to = from == &a ? b : a;
    Array<ArcSegment> arcs;
    Array<geode::Box2> boxes;
    for (const auto contour : to)
      for (int i = 0; i < contour.size(); i++) {
        arcs.append(geode::arc_segment(contour, i));
        boxes.append(arcs.back().bounding_box());
      }
    if (arcs.empty()) {
      if (from->total_size()) gap.largest = gap.scaled = std::numeric_limits<real>::infinity();
      continue;
    }
    const geode::Ref<geode::BoxTree<Vec2>> tree = geode::new_<geode::BoxTree<Vec2>>(boxes.raw(), 8);
    for (const auto contour : *from)
      for (int i = 0; i < contour.size(); i++)
        for (int k = 0; k < 8; k++) {
          const Vec2 p = arc_point_at(geode::arc_segment(contour, i), k / 8.);
          real bound = std::numeric_limits<real>::infinity();
          tree->nearest(p, bound, [&](int arc) {
            const real d = arc_point_distance(arcs[arc], p);
            return d * d;
          });
          const real distance = std::sqrt(bound);
          gap.largest = std::max(gap.largest, distance);
          gap.scaled = std::max(gap.scaled, k ? distance : distance * corner_sine(contour, i));
        }
  }
  return gap;
}

// A smooth open polyline: a walk whose curvature is constant over random
// stretches (circle pieces and straight pieces), with uneven point spacing.
inline Array<Vec2> random_smooth_walk(std::mt19937& random) {
  std::uniform_real_distribution<real> unit(0, 1);
  const int n = 10 + int(unit(random) * 150);
  Array<Vec2> points{Vec2(unit(random) * 10, unit(random) * 10)};
  real heading = unit(random) * 2 * kPi, curvature = 0;
  for (int i = 1; i < n; i++) {
    if (unit(random) < 0.1) curvature = unit(random) < 0.3 ? 0 : (unit(random) - 0.5) * 2;
    const real step = 0.05 + unit(random) * 0.3;
    heading += curvature * step;
    points.append(points.back() + step * Vec2(std::cos(heading), std::sin(heading)));
  }
  return points;
}

// A smooth closed blob around the origin, counter-clockwise.
inline Array<Vec2> random_blob(std::mt19937& random) {
  std::uniform_real_distribution<real> unit(0, 1);
  const int n = 12 + int(unit(random) * 200);
  const real radius = 1 + unit(random) * 20;
  real a[3], phase[3];
  for (int k = 0; k < 3; k++) {
    a[k] = unit(random) * 0.08;
    phase[k] = unit(random) * 2 * kPi;
  }
  Array<Vec2> points;
  for (int i = 0; i < n; i++) {
    const real theta = 2 * kPi * (i + 0.3 * unit(random)) / n;
    real r = radius;
    for (int k = 0; k < 3; k++) r += radius * a[k] * std::cos((k + 2) * theta + phase[k]);
    points.append(r * Vec2(std::cos(theta), std::sin(theta)));
  }
  return points;
}

}  // namespace qvd::testing
