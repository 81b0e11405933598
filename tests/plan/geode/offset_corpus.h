// Random open paths, random similarities and exact distances to arcs, shared
// by the offset tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>

#include "geode/circle_arc.h"
#include "plan/geode/split_corpus.h"

namespace geode {
namespace corpus {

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

}  // namespace corpus
}  // namespace geode
