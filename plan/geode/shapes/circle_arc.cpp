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

// The circle's extreme point in an axis direction d belongs to the arc when
// d is within the arc's half angle phi = 2 atan|q| of the outward normal at
// the arc midpoint. Both the test and the point are taken from the sine and
// cosine of the angle between d and that normal, never from the far-away
// centre: for a nearly straight arc (radius up to 1e15 chords) centre + r d
// misses by far more than the arc's size and a side test against the chord
// is decided by rounding, so the box of a tilted millimetre edge took in
// points kilometres away and coarsened the grid of every region operation
// on it (their rounding upwards made it so on real boards). The extreme lies
// r (1 - cos) along d and r sin across it from the midpoint, at most the
// sagitta and half the chord, so the box stays within the chord's box grown
// by the sagitta for arcs of up to a half circle.
Box2 arc_bounding_box(const Vec2& x0, const Vec2& x1, real q) {
  Box2 box = bounding_box(x0, x1);
  if (q == 0 || x0 == x1) return box;
  const Vec2 chord = x1 - x0;
  // The chord's length once for the direction and the radius.
  const real length = magnitude(chord);
  const Vec2 outward = chord.rotate_right_90() / length * (q > 0 ? 1. : -1.);
  const Vec2 mid = ArcSegment(x0, x1, q).midpoint();
  const real a = std::abs(q), s = 1 + a * a;
  const real r = length * s / (4 * a);
  const real sin_phi = 2 * a / s, cos_phi = (1 - a * a) / s;
  for (int axis = 0; axis < 2; axis++)
    for (const real sign : {1., -1.}) {
      const real cos_alpha = sign * outward[axis], sin_alpha = outward[1 - axis];
      const bool on_arc = a <= 1 ? cos_alpha > 0 && std::abs(sin_alpha) <= sin_phi : cos_alpha >= cos_phi;
      if (!on_arc) continue;
      // 1 - cos without cancellation where cos is near 1.
      const real one_minus_cos = cos_alpha > 0 ? sin_alpha * sin_alpha / (1 + cos_alpha) : 1 - cos_alpha;
      Vec2 p = mid;
      p[axis] += sign * r * one_minus_cos;
      p[1 - axis] -= r * sin_alpha;
      box.enlarge(p);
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
