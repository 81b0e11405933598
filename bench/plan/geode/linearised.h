// Arc contours as Clipper's integer polygons, for the benchmarks that time
// Clipper on the same shapes.
#pragma once

#include <polyclipping/clipper.hpp>

#include <chrono>
#include <cmath>

#include "geode/shapes/circle_arc.h"

namespace geode {

// The contours in units of 1/scale, every arc split into chords at most
// `tolerance` from it.
inline ClipperLib::Paths linearised(const Nested<CircleArc>& layer, real tolerance, real scale) {
  const auto point = [&](Vec2 p) { return ClipperLib::IntPoint(std::llround(p.x * scale), std::llround(p.y * scale)); };
  ClipperLib::Paths paths;
  for (const auto contour : layer) {
    ClipperLib::Path path;
    for (int i = 0; i < contour.size(); i++) {
      const ArcSegment arc = arc_segment(contour, i);
      path.push_back(point(arc.x0));
      if (arc.q == 0) continue;
      const real r = arc.radius(), theta = arc.angle(), a0 = angle(arc.x0 - arc.center());
      const int n = int(std::ceil(std::abs(theta) / (2 * std::acos(1 - tolerance / r))));
      for (int k = 1; k < n; k++) path.push_back(point(arc.center() + r * polar(a0 + theta * k / n)));
    }
    paths.push_back(path);
  }
  return paths;
}

inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace geode
