#include "geode/shapes/circle_arc.h"

#include <algorithm>
#include <cmath>

namespace geode {
namespace {

// theta - sin(theta), accurate also for small theta where the difference cancels.
real theta_minus_sin(real theta) {
  if (std::abs(theta) < 0.1) {
    const real t2 = theta * theta;
    return theta * t2 * (1. / 6 - t2 * (1. / 120 - t2 * (1. / 5040 - t2 / 362880)));
  }
  return theta - std::sin(theta);
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const CircleArc& arc) {
  return out << '{' << arc.x << ',' << arc.q << '}';
}

real ArcSegment::angle() const { return 4 * std::atan(q); }

// The sagitta is q times the half chord, towards the right of the chord for q > 0.
Vec2 ArcSegment::midpoint() const {
  return (x0 + x1) / 2. + (x1 - x0).rotate_right_90() * (q / 2);
}

// The centre lies (1 - q^2)/(2q) half chords to the left of the chord midpoint.
Vec2 ArcSegment::center() const {
  return (x0 + x1) / 2. + (x1 - x0).rotate_left_90() * ((1 - q * q) / (4 * q));
}

real ArcSegment::radius() const { return magnitude(x1 - x0) * (1 + q * q) / (4 * std::abs(q)); }

real ArcSegment::length() const { return arc_length(x0, x1, q); }

Box2 ArcSegment::bounding_box() const { return arc_bounding_box(x0, x1, q); }

// cos(theta/2) and sin(theta/2) from q = tan(theta/4).
Rotation<Vec2> ArcSegment::d_to_tangent_rotation() const {
  const real s = 1 + q * q;
  return Rotation<Vec2>::from_complex(Vec2((1 - q * q) / s, 2 * q / s));
}

Vec2 ArcSegment::start_tangent() const {
  return d_to_tangent_rotation().inverse_times(normalized(x1 - x0));
}

Vec2 ArcSegment::end_tangent() const { return d_to_tangent_rotation() * normalized(x1 - x0); }

// Length = chord * (theta/2) / sin(theta/2) with theta/2 = 2 atan(q).
real arc_length(const Vec2& x0, const Vec2& x1, real q) {
  const real chord = magnitude(x1 - x0);
  if (q == 0) return chord;
  const real half_angle = 2 * std::atan(std::abs(q));
  return chord * half_angle / std::sin(half_angle);
}

// Segment area r^2/2 (theta - sin theta) with r = h (1 + q^2) / (2q), h the half chord.
real arc_segment_area(const Vec2& x0, const Vec2& x1, real q) {
  if (q == 0) return 0;
  const real h2 = sqr_magnitude(x1 - x0) / 4, s = 1 + q * q;
  return theta_minus_sin(4 * std::atan(q)) * h2 * s * s / (8 * q * q);
}

// The arc is the part of its circle on the bulge side of the chord line, so a
// point of the circle in an axis direction belongs to the arc exactly when it
// lies on that side. Each such point is reached from the arc midpoint, which
// keeps it accurate for nearly straight arcs with far-away centres.
Box2 arc_bounding_box(const Vec2& x0, const Vec2& x1, real q) {
  Box2 box = bounding_box(x0, x1);
  if (q == 0 || x0 == x1) return box;
  const Vec2 chord = x1 - x0;
  // The chord's length once for the direction and the radius.
  const real length = magnitude(chord);
  const Vec2 outward = chord.rotate_right_90() / length * (q > 0 ? 1. : -1.);
  const Vec2 mid = ArcSegment(x0, x1, q).midpoint();
  const real r = length * (1 + q * q) / (4 * std::abs(q));
  const Vec2 directions[4] = {Vec2(1, 0), Vec2(0, 1), Vec2(-1, 0), Vec2(0, -1)};
  for (const Vec2& d : directions) {
    const Vec2 p = mid + (d - outward) * r;
    const real side = cross(chord, p - x0);
    if (q > 0 ? side <= 0 : side >= 0) box.enlarge(p);
  }
  return box;
}

real circle_arc_area(RawArray<const CircleArc> contour) {
  const int n = contour.size();
  real area = 0;
  for (int i = 0; i < n; i++) {
    const ArcSegment arc = arc_segment(contour, i);
    area += cross(arc.x0, arc.x1) / 2 + arc_segment_area(arc.x0, arc.x1, arc.q);
  }
  return area;
}

real circle_arc_area(const Nested<CircleArc>& region) {
  real area = 0;
  for (const auto contour : region) area += circle_arc_area(contour);
  return area;
}

// Vertex order reverses and the bulge of each arc moves to its new start
// vertex with the opposite sign.
void reverse_arcs(RawArray<CircleArc> contour) {
  const int n = contour.size();
  if (n == 0) return;
  std::reverse(contour.begin(), contour.end());
  const real first = contour[0].q;
  for (int i = 0; i + 1 < n; i++) contour[i].q = -contour[i + 1].q;
  contour[n - 1].q = -first;
}

void reverse_arcs(Nested<CircleArc>& region) {
  for (auto contour : region) reverse_arcs(contour);
}

Box2 bounding_box(RawArray<const CircleArc> contour) {
  Box2 box;
  for (int i = 0; i < contour.size(); i++) box.enlarge(arc_segment(contour, i).bounding_box());
  return box;
}

Box2 bounding_box(const Nested<CircleArc>& region) {
  Box2 box;
  for (const auto contour : region) box.enlarge(bounding_box(contour));
  return box;
}

Nested<CircleArc> straight_arcs(const Nested<Vec2>& polygons) {
  Nested<CircleArc> arcs;
  arcs.offsets = polygons.offsets;
  arcs.flat.reserve(polygons.flat.size());
  for (const Vec2& p : polygons.flat) arcs.flat.append(CircleArc(p, 0));
  return arcs;
}

Nested<Vec2> arc_vertices(const Nested<CircleArc>& arcs) {
  Nested<Vec2> polygons;
  polygons.offsets = arcs.offsets;
  polygons.flat.reserve(arcs.flat.size());
  for (const CircleArc& a : arcs.flat) polygons.flat.append(a.x);
  return polygons;
}

}  // namespace geode
