// Random open paths, random similarities and exact distances to arcs, shared
// by the offset tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>

#include "geode/shapes/circle_arc.h"
#include "geode/math/rotation.h"
#include "plan/geode/split_corpus.h"

namespace geode {
namespace corpus {

// Offset distances in units of the corpus lattice (0.25): never a multiple of
// it, so that no gap or neck is exactly as wide as twice the distance.
inline constexpr real kOffsetDistances[] = {0.0537, -0.0537, 0.1173, -0.1173, 0.2891, -0.2891, 0.6129, -0.6129};

// Open paths on the corpus lattice: straight and bulging pieces (some over
// half a circle), repeated vertices, single points, self-crossings.
inline Nested<CircleArc> random_paths(std::mt19937& rng) {
  std::uniform_int_distribution<int> lattice(-8, 8), count(1, 4), length(1, 6);
  std::uniform_real_distribution<real> bulge(-3, 3);
  Nested<CircleArc> paths;
  const int n = count(rng);
  for (int p = 0; p < n; p++) {
    Array<CircleArc> path;
    const int m = length(rng);
    for (int i = 0; i < m; i++) {
      const Vec2 x = i && rng() % 5 == 0 ? path.back().x : Vec2(lattice(rng) * 0.25, lattice(rng) * 0.25);
      path.append(CircleArc(x, rng() % 3 ? 0 : bulge(rng)));
    }
    paths.append(path);
  }
  return paths;
}

// A random region of contours walked on the corpus lattice in the four axis
// directions: straight pieces, quarter and half circles that leave tangent to
// the piece before, corners and reversals, so that tangent joints and cusps
// (spikes and notches) are common; each contour closed by a straight piece.
inline Nested<CircleArc> random_joined_region(std::mt19937& rng) {
  std::uniform_int_distribution<int> lattice(-8, 8), length(1, 4), steps(2, 7), kind(0, 5), count(1, 3);
  const real quarter = std::tan(kPi / 8);
  Nested<CircleArc> region;
  const int n = count(rng);
  for (int c = 0; c < n; c++) {
    Array<CircleArc> contour;
    Vec2 x(lattice(rng) * 0.25, lattice(rng) * 0.25), heading(1, 0);
    for (int k = int(rng() % 4); k > 0; k--) heading = heading.rotate_left_90();
    const int m = steps(rng);
    for (int i = 0; i < m; i++) {
      const real r = length(rng) * 0.25, side = rng() % 2 ? 1 : -1;
      const Vec2 left = heading.rotate_left_90() * side;
      switch (kind(rng)) {
        case 0: contour.append(CircleArc(x, 0)); x += r * heading; break;
        case 1:  // a quarter circle, tangent to the heading
          contour.append(CircleArc(x, side * quarter));
          x += r * (heading + left);
          heading = left;
          break;
        case 2:  // a half circle
          contour.append(CircleArc(x, side));
          x += 2 * r * left;
          heading = -heading;
          break;
        case 3: heading = -heading; break;  // a cusp
        default: heading = left; break;     // a corner
      }
    }
    if (contour.size() > 1) region.append(contour);
  }
  return region;
}

// Moves the arcs by a random similarity like the corpus's odd cases (a turn,
// a scale between e^-5 and e^5, a shift of up to 100) and returns the scale.
inline real random_similarity(Nested<CircleArc>& arcs, std::mt19937& rng) {
  std::uniform_real_distribution<real> uniform(-1, 1);
  const real angle = kPi * uniform(rng), scale = std::exp(5 * uniform(rng));
  const Vec2 offset(100 * uniform(rng), 100 * uniform(rng));
  for (CircleArc& a : arcs.flat)
    a.x = offset + scale * Vec2(std::cos(angle) * a.x.x - std::sin(angle) * a.x.y,
                                std::sin(angle) * a.x.x + std::cos(angle) * a.x.y);
  return scale;
}

// Distance from p to an arc, accurate also for nearly straight arcs with
// far-away centres: the distance to the circle is taken from the arc's
// midpoint m and outward normal n as (2 w.n + k |w|^2) / (sqrt(1 + 2k w.n +
// k^2 |w|^2) + 1), w = p - m, k the curvature.
inline real arc_distance(const ArcSegment& s, const Vec2& p) {
  const real to_ends = std::min(magnitude(p - s.x0), magnitude(p - s.x1));
  const Vec2 u = s.x1 - s.x0;
  if (u == Vec2()) return to_ends;
  if (s.q == 0) {
    const real t = dot(p - s.x0, u) / dot(u, u);
    return t > 0 && t < 1 ? std::min(to_ends, magnitude(p - (s.x0 + t * u))) : to_ends;
  }
  // Within the arc's angle: for at most half a circle, on the arc's side of
  // both radii through its ends; for more, on its side of either.
  const Vec2 c = s.center();
  const real sense = s.q > 0 ? 1 : -1;
  const real a = cross(s.x0 - c, p - c) * sense, b = cross(p - c, s.x1 - c) * sense;
  const bool beside = std::abs(s.q) < 1e-7 ? dot(p - s.x0, u) > 0 && dot(p - s.x1, u) < 0
                      : std::abs(s.q) <= 1  ? a > 0 && b > 0
                                            : a > 0 || b > 0;
  if (!beside) return to_ends;
  const Vec2 m = s.midpoint(), n = normalized(u.rotate_right_90()) * sense;
  const real k = 4 * std::abs(s.q) / (magnitude(u) * (1 + s.q * s.q));
  const Vec2 w = p - m;
  const real wn = dot(w, n), ww = dot(w, w);
  return std::min(to_ends, std::abs((2 * wn + k * ww) / (std::sqrt(std::max(0., 1 + 2 * k * wn + k * k * ww)) + 1)));
}

// The point a fraction t along an arc.
inline Vec2 point_along(const ArcSegment& s, real t) {
  if (s.q == 0 || s.x0 == s.x1) return s.x0 + t * (s.x1 - s.x0);
  const Vec2 c = s.center();
  return c + Rotation<Vec2>::from_angle(t * s.angle()) * (s.x0 - c);
}

// Distance from p to the arcs of the contours, closed or open.
inline real distance_to(const Nested<CircleArc>& contours, bool closed, const Vec2& p) {
  real best = INFINITY;
  for (const auto contour : contours) {
    const int n = contour.size();
    if (n == 1) best = std::min(best, magnitude(p - contour[0].x));
    for (int i = 0; i < (closed ? n : n - 1); i++) best = std::min(best, arc_distance(arc_segment(contour, i), p));
  }
  return best;
}

// The turn of an arc seen from p, off the arc: that of its chord, and a
// whole turn where p lies between the chord and the arc; an arc with p on its
// chord is taken as its two halves.
inline real arc_turn(const ArcSegment& s, const Vec2& p) {
  const Vec2 a = s.x0 - p, b = s.x1 - p;
  const real c = cross(a, b);
  if (s.q != 0 && std::abs(c) <= 1e-12 * magnitude(a) * magnitude(b) && dot(a, b) < 0) {
    const real half = std::tan(std::atan(s.q) / 2);
    const Vec2 m = s.midpoint();
    return arc_turn(ArcSegment(s.x0, m, half), p) + arc_turn(ArcSegment(m, s.x1, half), p);
  }
  real turn = std::atan2(c, dot(a, b));
  if (s.q == 0 || s.x0 == s.x1) return turn;
  const bool arc_side = cross(s.x1 - s.x0, p - s.x0) * s.q < 0;  // a positive arc bulges to the right
  if (arc_side && magnitude(p - s.center()) < s.radius()) turn += s.q > 0 ? 2 * kPi : -2 * kPi;
  return turn;
}

// The winding number of closed contours about p, off their arcs.
inline int winding(const Nested<CircleArc>& contours, const Vec2& p) {
  real turn = 0;
  for (const auto contour : contours)
    for (int i = 0; i < contour.size(); i++) turn += arc_turn(arc_segment(contour, i), p);
  return int(std::lround(turn / (2 * kPi)));
}

// 32 units of the grid of a design of the input's size grown by d.
inline real grid_error(const Nested<CircleArc>& input, real d) {
  const Box2 box = bounding_box(input);
  return box.empty() ? 0 : 32 * std::ldexp(std::max(box.sizes().x, box.sizes().y) + 2 * std::abs(d), -32);
}

// The region without its contours narrower than the width (twice the area
// over the perimeter), which the offsets leave out as slivers and pinholes.
inline Nested<CircleArc> without_slivers(const Nested<CircleArc>& region, real width) {
  Nested<CircleArc> kept;
  for (const auto contour : region) {
    // About the first vertex, so that a speck far from the origin keeps the digits of its area.
    Array<CircleArc> local(contour);
    for (CircleArc& a : local) a.x -= contour[0].x;
    real perimeter = 0;
    for (int i = 0; i < local.size(); i++) perimeter += arc_segment(local, i).length();
    if (2 * std::abs(circle_arc_area(local)) >= width * perimeter) kept.append(contour);
  }
  return kept;
}

// How an offset by d of a region departs from the exact one: boundary points
// not at |d| from the region, and sample points on the wrong side of the
// offset among those clear of |d| by the tolerance. Samples lie along the
// offset's arcs and densely around every vertex of the region (where tangent
// joints and cusps hide their errors) and along its edges. The region's
// slivers and pinholes narrower than the tolerance do not count.
struct OffsetDeparture {
  real boundary = 0;
  int misplaced = 0;
  Vec2 first_misplaced;
};

inline OffsetDeparture offset_departure(const Nested<CircleArc>& input, real d, const Nested<CircleArc>& offset,
                                        real tolerance) {
  OffsetDeparture out;
  const Nested<CircleArc> region = without_slivers(input, tolerance);
  const real r = std::abs(d);
  for (const auto contour : offset)
    for (int i = 0; i < contour.size(); i++)
      for (int k = 0; k < 4; k++) {
        const Vec2 p = point_along(arc_segment(contour, i), k / 4.);
        out.boundary = std::max(out.boundary, std::abs(distance_to(region, true, p) - r));
      }
  const auto check = [&](const Vec2& p) {
    const real s = distance_to(region, true, p);
    if (std::abs(s - r) <= tolerance) return;
    const bool expected = d > 0 ? s < r || winding(region, p) > 0 : s > r && winding(region, p) > 0;
    if (expected != (winding(offset, p) > 0) && !out.misplaced++) out.first_misplaced = p;
  };
  constexpr real kRadii[] = {0.05, 0.3, 0.7, 0.9, 0.97, 1.03, 1.1, 1.5};
  for (const auto contour : region)
    for (int i = 0; i < contour.size(); i++) {
      const ArcSegment s = arc_segment(contour, i);
      for (const real f : kRadii)
        for (int k = 0; k < 48; k++) check(s.x0 + f * r * polar(2 * kPi * (k + 0.5) / 48));
      for (int k = 1; k < 4; k++) {
        const Vec2 p = point_along(s, k / 4.);
        const Vec2 n = (point_along(s, k / 4. + 1e-3) - point_along(s, k / 4. - 1e-3)).rotate_left_90();
        if (n == Vec2()) continue;
        for (const real f : kRadii) {
          check(p + normalized(n) * (f * r));
          check(p - normalized(n) * (f * r));
        }
      }
    }
  return out;
}

}  // namespace corpus
}  // namespace geode
