/*
 * Checks that revolving a planar profile about the z axis gives a closed triangle mesh with the
 * expected volume, vertex count and facing. A profile point's x is its radius and its y its
 * height. Two helpers carry the checks: one adds up signed tetrahedron volumes, the other pairs
 * directed edges. The volume is independent of the origin only for a closed surface, so the tests
 * check closedness beside it.
 */
#include <cmath>
#include <map>
#include <utility>

#include <gtest/gtest.h>

#include "geode/core/constants.h"
#include "geode/shapes/surface_of_revolution.h"

namespace geode {
namespace {

// Sum of x0 · (x1 × x2) / 6: positive when a closed surface faces outward.
double signed_volume(const RevolvedSurface& s) {
  double volume = 0;
  for (const Vec3i& t : s.triangles) volume += dot(s.X[t[0]], cross(s.X[t[1]], s.X[t[2]])) / 6;
  return volume;
}

// Closed and consistently oriented: every directed edge once, its reverse once.
bool is_closed_and_oriented(const RevolvedSurface& s) {
  std::map<std::pair<int, int>, int> edges;
  for (const Vec3i& t : s.triangles)
    for (int k = 0; k < 3; k++) edges[{t[k], t[(k + 1) % 3]}]++;
  for (const auto& [edge, count] : edges) {
    const auto reverse = edges.find({edge.second, edge.first});
    if (count != 1 || reverse == edges.end() || reverse->second != 1) return false;
  }
  // An empty mesh has no unmatched edge, so without this test it would pass as closed.
  return !edges.empty();
}

// Area of the regular polygon inscribed in the circle. Radius 2 with 20 steps gives 40 · sin(18°)
// ≈ 12.36 against 12.57 for the full circle, so the expected volumes are those of the faceted
// solid.
double polygon_area(double radius, int steps) { return 0.5 * steps * radius * radius * std::sin(2 * pi / steps); }

TEST(SurfaceOfRevolutionTest, ClosedOutwardSolidsFromTheBottomUp) {
  struct Case {
    const char* name;
    Array<Vec2> profile;
    double volume;
    int vertices;
  };
  // A ring off the axis counts 20 vertices, and an axis point or cap centre counts one. The end
  // mill has 2 · 20 + 2 = 42, the cone 1 + 20 + 1 = 22, and the repeated point adds no ring of its
  // own.
  const Case kCases[] = {
      {"flat end mill, both ends capped", {Vec2(2, 0), Vec2(2, 10)}, polygon_area(2, 20) * 10, 42},
      {"cone from a point on the axis", {Vec2(0, 0), Vec2(3, 6)}, polygon_area(3, 20) * 6 / 3, 22},
      {"profile from axis to axis", {Vec2(0, 0), Vec2(1, 0), Vec2(1, 5), Vec2(0, 5)}, polygon_area(1, 20) * 5, 42},
      {"repeated point", {Vec2(1, 0), Vec2(1, 0), Vec2(1, 4)}, polygon_area(1, 20) * 4, 42},
      {"stepped shank", {Vec2(0.5, 0), Vec2(0.5, 3), Vec2(1.5, 3), Vec2(1.5, 8)},
       polygon_area(0.5, 20) * 3 + polygon_area(1.5, 20) * 5, 82},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const RevolvedSurface s = surface_of_revolution(c.profile, 20);
    EXPECT_EQ(s.X.size(), c.vertices);
    EXPECT_TRUE(is_closed_and_oriented(s));
    EXPECT_NEAR(signed_volume(s), c.volume, 1e-9 * c.volume);
    for (const Vec3& p : s.X) EXPECT_GE(p.z, c.profile.front().y);
  }
}

TEST(SurfaceOfRevolutionTest, TwentyEqualStepsAboutZ) {
  const RevolvedSurface s = surface_of_revolution(Array<Vec2>{Vec2(0, 0), Vec2(1, 0), Vec2(1, 1)}, 20);
  // Centre, then the bottom ring.
  EXPECT_EQ(s.X[0], Vec3(0, 0, 0));
  for (int j = 0; j < 20; j++) {
    EXPECT_NEAR(s.X[1 + j].x, std::cos(2 * pi * j / 20), 1e-12) << j;
    EXPECT_NEAR(s.X[1 + j].y, std::sin(2 * pi * j / 20), 1e-12) << j;
  }
}

TEST(SurfaceOfRevolutionTest, TopDownOrderFacesInward) {
  // The end mill's profile in reverse order: the same solid with each triangle flipped, so the
  // volume changes only its sign.
  const RevolvedSurface s = surface_of_revolution(Array<Vec2>{Vec2(2, 10), Vec2(2, 0)}, 20);
  EXPECT_TRUE(is_closed_and_oriented(s));
  EXPECT_NEAR(signed_volume(s), -polygon_area(2, 20) * 10, 1e-9);
}

TEST(SurfaceOfRevolutionTest, TooLittleGivesNothing) {
  EXPECT_EQ(surface_of_revolution(Array<Vec2>{}, 20).triangles.size(), 0);
  EXPECT_EQ(surface_of_revolution(Array<Vec2>{Vec2(1, 1)}, 20).X.size(), 0);
  EXPECT_EQ(surface_of_revolution(Array<Vec2>{Vec2(1, 0), Vec2(1, 1)}, 2).X.size(), 0);
  // Both points on the axis: a line, no surface.
  EXPECT_EQ(surface_of_revolution(Array<Vec2>{Vec2(0, 0), Vec2(0, 1)}, 20).triangles.size(), 0);
}

}  // namespace
}  // namespace geode
