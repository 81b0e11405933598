// What the tests that check regions against outside programs (shapely,
// gerbv) share: flattened contours, boundary lengths and shell quoting.
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "geode/shapes/circle_arc.h"

namespace geode {

// Points on every arc of a closed or open contour, inscribed and no farther
// than the tolerance from it.
inline Array<Vec2> flatten(RawArray<const CircleArc> contour, bool closed, real tolerance) {
  Array<Vec2> points;
  const int n = contour.size();
  for (int i = 0; i < n; i++) {
    points.append(contour[i].x);
    if (!closed && i + 1 == n) break;
    const ArcSegment arc = arc_segment(contour, i);
    if (arc.q == 0 || arc.x0 == arc.x1) continue;
    const real r = arc.radius(), theta = arc.angle(), a0 = angle(arc.x0 - arc.center());
    const int k = int(std::ceil(std::abs(theta) / (2 * std::acos(std::max(-1., 1 - tolerance / r)))));
    for (int j = 1; j < k; j++) points.append(arc.center() + r * polar(a0 + theta * j / k));
  }
  return points;
}

// Length of the boundary of a region.
inline real perimeter(const Nested<CircleArc>& region) {
  real p = 0;
  for (const auto contour : region)
    for (int i = 0; i < contour.size(); i++) p += arc_segment(contour, i).length();
  return p;
}

inline std::string shell_quote(const std::string& s) {
  std::string r = "'";
  for (const char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

inline std::string python() { return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

}  // namespace geode
