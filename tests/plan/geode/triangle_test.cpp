/*
 * Checks triangles, rays and planes in space on shapes small enough to work out by hand. Closest
 * points come with one weight per corner, and ray hits with a distance along the ray. Degenerate
 * input is covered too: a triangle without area and a ray without direction still have defined
 * answers.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "geode/shapes/plane.h"
#include "geode/shapes/triangle.h"

namespace geode {
namespace {

TEST(TriangleTest, ClosestPointInEveryRegion) {
  const Triangle<Vec3> t(Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(0, 2, 0));
  EXPECT_EQ(t.n, Vec3(0, 0, 1));
  struct Case {
    Vec3 p, closest, weights;
  };
  // The weights belong to x0, x1 and x2 in that order and sum to 1. For the face case, 0.25 · (2,
  // 0, 0) + 0.25 · (0, 2, 0) gives (0.5, 0.5, 0), with x0 at the origin adding nothing.
  const Case kCases[] = {
      {Vec3(-1, -1, 3), Vec3(0, 0, 0), Vec3(1, 0, 0)},   // corner x0
      {Vec3(3, -1, 0), Vec3(2, 0, 0), Vec3(0, 1, 0)},    // corner x1
      {Vec3(-1, 5, 0), Vec3(0, 2, 0), Vec3(0, 0, 1)},    // corner x2
      {Vec3(1, -3, 0), Vec3(1, 0, 0), Vec3(0.5, 0.5, 0)},  // edge x0 x1
      {Vec3(-2, 1, 1), Vec3(0, 1, 0), Vec3(0.5, 0, 0.5)},  // edge x0 x2
      {Vec3(2, 2, 0), Vec3(1, 1, 0), Vec3(0, 0.5, 0.5)},   // edge x1 x2
      {Vec3(0.5, 0.5, -4), Vec3(0.5, 0.5, 0), Vec3(0.5, 0.25, 0.25)},  // face
  };
  for (const Case& c : kCases) {
    const auto [point, weights] = t.closest_point(c.p);
    EXPECT_EQ(point, c.closest) << c.p;
    EXPECT_EQ(weights, c.weights) << c.p;
    EXPECT_DOUBLE_EQ(t.distance(c.p), magnitude(c.p - c.closest));
    EXPECT_EQ(t.point(weights), point);
  }
}

TEST(TriangleTest, DegenerateTriangleHasAnAxisNormalAndEdgeDistances) {
  // The corners lie on one line, so the edges' cross product is zero and gives no normal.
  // Distances are those to the segment from 0 to 3: (2, 1, 0) is 1 above it and (4, 0, 0) is 1
  // past its end.
  const Triangle<Vec3> line(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(3, 0, 0));
  EXPECT_EQ(line.n, Vec3(1, 0, 0));
  EXPECT_DOUBLE_EQ(line.distance(Vec3(2, 1, 0)), 1);
  EXPECT_DOUBLE_EQ(line.distance(Vec3(4, 0, 0)), 1);
  EXPECT_EQ(line.area(), 0);
}

TEST(TriangleTest, RayHitsWithAndWithoutThickness) {
  const Triangle<Vec3> triangle(Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(0, 2, 0));
  struct Case {
    const char* name;
    Ray<Vec3> ray;
    double thickness;
    bool hit;
    double t;
  };
  // Distances are true lengths, whatever the length of the given direction: (0, 0, -2) from height
  // 3 hits at 3, not 1.5. The thick ray 0.01 past the edge comes within 0.02 at height √(0.0004 -
  // 0.0001) ≈ 0.0173, so at about 2.9827. A ray that starts within the thickness hits at 0 even
  // when it points away.
  const Case kCases[] = {
      {"straight down", Ray<Vec3>(Vec3(0.5, 0.5, 3), Vec3(0, 0, -2)), 0, true, 3},
      {"from below", Ray<Vec3>(Vec3(0.5, 0.5, -1), Vec3(0, 0, 1)), 0, true, 1},
      {"pointing away", Ray<Vec3>(Vec3(0.5, 0.5, 3), Vec3(0, 0, 1)), 0, false, 0},
      {"too short", Ray<Vec3>(Vec3(0.5, 0.5, 3), Vec3(0, 0, -1), 2.5), 0, false, 0},
      {"past the edge", Ray<Vec3>(Vec3(-0.01, 0.5, 3), Vec3(0, 0, -1)), 0, false, 0},
      // Thick rays hit where they first come within the thickness.
      {"past the edge, thick", Ray<Vec3>(Vec3(-0.01, 0.5, 3), Vec3(0, 0, -1)), 0.02, true,
       3 - std::sqrt(0.02 * 0.02 - 0.01 * 0.01)},
      {"along the plane, thick", Ray<Vec3>(Vec3(-1, 0.5, 0.001), Vec3(1, 0, 0)), 0.01, true,
       1 - std::sqrt(0.01 * 0.01 - 0.001 * 0.001)},
      {"along the plane, thin", Ray<Vec3>(Vec3(-1, 0.5, 0.001), Vec3(1, 0, 0)), 0, false, 0},
      {"starts just over the face", Ray<Vec3>(Vec3(0.5, 0.5, 0.001), Vec3(0, 0, 1)), 0.01, true, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // No case expects this value, so a reported hit that leaves t unset fails the comparison.
    double t = -7;
    EXPECT_EQ(triangle.intersection(c.ray, c.thickness, t), c.hit);
    if (c.hit) {
      EXPECT_NEAR(t, c.t, 1e-10);
    }
  }
  EXPECT_EQ(Ray<Vec3>(Vec3(0, 0, 0), Vec3(0, 0, 0)).direction, Vec3(1, 0, 0));
}

TEST(PlaneTest, DistanceMirrorAndSegmentCrossing) {
  // A normal and a point on the plane z = 2. Mirroring z = 5 gives 2 · 2 - 5 = -1.
  const Plane<double> plane(Vec3(0, 0, 1), Vec3(0, 0, 2));
  EXPECT_EQ(plane.phi(Vec3(5, 5, 3)), 1);
  EXPECT_EQ(plane.mirrored(Vec3(1, 2, 5)), Vec3(1, 2, -1));
  EXPECT_EQ(plane.segment_intersection(Segment<Vec3>(Vec3(0, 0, 0), Vec3(4, 0, 4))), Vec3(2, 0, 2));
  // A segment parallel to the plane has no single crossing; the answer is then its midpoint.
  EXPECT_EQ(plane.segment_intersection(Segment<Vec3>(Vec3(0, 0, 1), Vec3(4, 0, 1))), Vec3(2, 0, 1));
}

}  // namespace
}  // namespace geode
