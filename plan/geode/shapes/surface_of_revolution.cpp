/*
 * Revolves (radius, height) points around the z axis into an indexed triangle mesh. The profile is
 * first closed at the axis. Each point then becomes a ring of vertex indices, and neighbouring
 * rings are joined by triangles.
 */
#include "geode/shapes/surface_of_revolution.h"

#include <cmath>
#include <vector>

#include "geode/core/constants.h"

namespace geode {

RevolvedSurface surface_of_revolution(RawArray<const Vec2> profile, int resolution) {
  RevolvedSurface surface;
  if (profile.size() < 2 || resolution < 3) return surface;

  // Ends off the axis are closed through the axis at their own height.
  std::vector<Vec2> points;
  if (profile.front().x != 0) points.emplace_back(0, profile.front().y);
  // Equal neighbours off the axis would get separate rings, and add would keep the zero-area
  // triangles between them.
  for (const Vec2& p : profile)
    if (points.empty() || p != points.back()) points.push_back(p);
  if (points.back().x != 0) points.emplace_back(0, points.back().y);

  // One ring of indices per point; a point on the axis repeats one vertex.
  std::vector<std::vector<int>> rings;
  for (const Vec2& p : points) {
    std::vector<int> ring(resolution);
    if (p.x == 0) {
      for (int& index : ring) index = surface.X.size();
      surface.X.append(Vec3(0, 0, p.y));
    } else {
      for (int j = 0; j < resolution; j++) {
        const real angle = 2 * pi * j / resolution;
        ring[j] = surface.X.size();
        surface.X.append(Vec3(p.x * std::cos(angle), p.x * std::sin(angle), p.y));
      }
    }
    rings.push_back(std::move(ring));
  }

  // Beside an axis ring, one triangle of each quad repeats an index and is dropped, leaving a fan.
  const auto add = [&surface](int a, int b, int c) {
    if (a != b && b != c && c != a) surface.triangles.append(Vec3i(a, b, c));
  };
  for (std::size_t k = 0; k + 1 < rings.size(); k++) {
    const std::vector<int>& a = rings[k];
    const std::vector<int>& b = rings[k + 1];
    for (int j = 0; j < resolution; j++) {
      const int next = (j + 1) % resolution;
      // For positive radii and rising heights this order turns the normals outward.
      add(a[j], a[next], b[next]);
      add(a[j], b[next], b[j]);
    }
  }
  return surface;
}

}  // namespace geode
