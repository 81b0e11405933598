/*
 * Checks both forms of intersectTriangles: the one that answers yes or no and the one that also
 * returns the ends of the common segment. Random pairs are compared with an independent oracle
 * that tests the edges of each triangle against the other, and the returned ends must lie on both
 * triangles. Touching and coplanar pairs, which the oracle is not meant for, come from a table of
 * fixed cases.
 */
#include <random>

#include <gtest/gtest.h>

#include "relief/triangle_intersection.h"

namespace qvd::CT_Geometry {
namespace {

// Six times the signed volume of the tetrahedron a, b, c, d: positive when d is on the side that
// cross(b - a, c - a) points to, zero when all four are coplanar.
double orient(const Point3& a, const Point3& b, const Point3& c, const Point3& d) {
  return dot(b - a, cross(c - a, d - a));
}

// Does the segment p-q cross the triangle? Orientation signs only; the
// random cases below avoid the degenerate ones.
bool segmentCrossesTriangle(const Point3& p, const Point3& q, const Point3 (&t)[3]) {
  const double sp = orient(t[0], t[1], t[2], p), sq = orient(t[0], t[1], t[2], q);
  if (sp * sq > 0) return false;
  // The line through p and q passes inside the triangle when it turns the same way around all
  // three edges. Both signs are accepted because the winding of t is not known.
  const double a = orient(p, q, t[0], t[1]), b = orient(p, q, t[1], t[2]), c = orient(p, q, t[2], t[0]);
  return (a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0);
}

// Two triangles in general position meet exactly when an edge of one crosses the other.
bool oracle(const Point3 (&f)[3], const Point3 (&g)[3]) {
  for (int i = 0; i < 3; i++)
    if (segmentCrossesTriangle(f[i], f[(i + 1) % 3], g) || segmentCrossesTriangle(g[i], g[(i + 1) % 3], f))
      return true;
  return false;
}

// Distance from p to the plane of t, and whether p lies inside t's prism.
bool onTriangle(const Point3& p, const Point3 (&t)[3], double tolerance) {
  const Vector3 n = normalized(cross(t[1] - t[0], t[2] - t[0]));
  if (std::abs(dot(n, p - t[0])) > tolerance) return false;
  // n follows the winding of t, so inside is the positive side for either winding. The value is
  // the distance to the edge times the edge's length.
  for (int i = 0; i < 3; i++)
    if (dot(cross(t[(i + 1) % 3] - t[i], p - t[i]), n) < -tolerance) return false;
  return true;
}

TEST(TriangleIntersectionTest, RandomPairsAgreeWithAnEdgeCrossingOracle) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-1, 1);
  const auto point = [&] { return Point3(coordinate(random), coordinate(random), coordinate(random)); };
  int crossing = 0, checked = 0;
  for (int i = 0; i < 20000; i++) {
    const Point3 f[3] = {point(), point(), point()}, g[3] = {point(), point(), point()};
    // Skip pairs near a degenerate configuration.
    bool nearDegenerate = false;
    // A corner almost on the other plane, or two edge lines that almost meet, could make rounding
    // flip a sign the oracle depends on.
    for (int k = 0; k < 3; k++)
      nearDegenerate = nearDegenerate || std::abs(orient(f[0], f[1], f[2], g[k])) < 1e-6 ||
                       std::abs(orient(g[0], g[1], g[2], f[k])) < 1e-6;
    for (int a = 0; a < 3 && !nearDegenerate; a++)
      for (int b = 0; b < 3; b++)
        nearDegenerate = nearDegenerate || std::abs(orient(f[a], f[(a + 1) % 3], g[b], g[(b + 1) % 3])) < 1e-6;
    if (nearDegenerate) continue;
    checked++;
    const bool expected = oracle(f, g);
    SCOPED_TRACE(i);
    ASSERT_EQ(intersectTriangles(f[0], f[1], f[2], g[0], g[1], g[2]), expected);
    // This point lies outside the cube the corners are drawn from, so an end that was never
    // written fails the onTriangle checks.
    Point3 p(99, 99, 99), q(99, 99, 99);
    ASSERT_EQ(intersectTriangles(f[0], f[1], f[2], g[0], g[1], g[2], p, q), expected);
    if (!expected) continue;
    crossing++;
    // Both ends lie on both triangles.
    for (const Point3& end : {p, q}) {
      EXPECT_TRUE(onTriangle(end, f, 1e-9));
      EXPECT_TRUE(onTriangle(end, g, 1e-9));
    }
  }
  // Keeps the test from passing just because nearly every pair was skipped.
  EXPECT_GT(checked, 10000);
  EXPECT_GT(crossing, 1000);
}

TEST(TriangleIntersectionTest, BoundaryCasesOfBothForms) {
  struct Case {
    const char* name;
    Point3 f[3], g[3];
    // The two answers differ for overlapping coplanar triangles: they meet, but in an area, so
    // there is no segment to return.
    bool boolean, segment;
  };
  const Case kCases[] = {
      {"apart", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, false, false},
      {"crossing", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0.5, 0.5, -1}, {0.5, 0.5, 1}, {1.5, 0.5, 0}}, true, true},
      {"touching at a corner", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{2, 0, 0}, {3, 0, 1}, {3, 1, -1}}, true, true},
      {"coplanar overlap", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0.5, 0.5, 0}, {3, 0.5, 0}, {0.5, 3, 0}}, true, false},
      {"coplanar, one inside the other", {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {{1, 1, 0}, {1.5, 1, 0}, {1, 1.5, 0}},
       true, false},
      {"coplanar apart", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{2, 2, 0}, {3, 2, 0}, {2, 3, 0}}, false, false},
      // A corner 1e-17 (in unnormalised distance) off the plane counts as on it.
      {"corner within 1e-16 of the plane", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}},
       {{0.5, 0.5, 1e-17}, {0.5, 0.5, 1}, {1, 0.5, 1}}, true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(intersectTriangles(c.f[0], c.f[1], c.f[2], c.g[0], c.g[1], c.g[2]), c.boolean);
    Point3 p, q;
    EXPECT_EQ(intersectTriangles(c.f[0], c.f[1], c.f[2], c.g[0], c.g[1], c.g[2], p, q), c.segment);
  }
  Point3 p, q;
  ASSERT_TRUE(intersectTriangles(Point3(0, 0, 0), Point3(2, 0, 0), Point3(0, 2, 0), Point3(2, 0, 0), Point3(3, 0, 1),
                                 Point3(3, 1, -1), p, q));
  EXPECT_TRUE(p == Point3(2, 0, 0));
  EXPECT_TRUE(q == p);  // a single touching point
  ASSERT_TRUE(intersectTriangles(Point3(0, 0, 0), Point3(2, 0, 0), Point3(0, 2, 0), Point3(0.5, 0.5, -1),
                                 Point3(0.5, 0.5, 1), Point3(1.5, 0.5, 0), p, q));
  // The second triangle lies in y = 0.5 and cuts z = 0 from x = 0.5 to 1.5. The order of the two
  // ends is pinned as well.
  EXPECT_TRUE(p == Point3(0.5, 0.5, 0));
  EXPECT_TRUE(q == Point3(1.5, 0.5, 0));
}

}  // namespace
}  // namespace qvd::CT_Geometry
