/*
 * Tests binary space partitioning of triangle meshes, first on whole trees and then on the steps
 * that build them. Trees made from fixture meshes classify points by code: 10 inside, 9 outside, 7
 * on the surface and 0 where the tree has no plane. An independent ray count supplies the expected
 * codes for random points. The last tests call the polygon split and the choice of planes
 * directly, on polygons small enough to work out by hand.
 */
#include <random>

#include <gtest/gtest.h>

#include "relief/bsp_tree.h"
#include "relief/triangulation.h"
#include "stl_fixtures.h"

namespace qvd::CT_Geometry {
namespace {

using relief_test::meshOf;

// Inside a closed mesh by the parity of crossings along +x (the random
// points below avoid grazing rays).
bool insideByRay(const Triangulation& mesh, const Point3& p) {
  int crossings = 0;
  for (TriangleId t = 0; t < mesh.triangles().size(); t++) {
    const Point3 &a = mesh.triangleVertex(t, 0), &b = mesh.triangleVertex(t, 1), &c = mesh.triangleVertex(t, 2);
    // Project on the y-z plane: does the ray's (y, z) fall inside the triangle, ahead of p?
    const auto side = [&](const Point3& u, const Point3& v) {
      // Twice the signed area of u, v and p in the y-z plane. Three equal signs put p strictly
      // inside the triangle, whichever way it winds; a zero, for a point on an edge line, does not
      // count.
      return (v.y - u.y) * (p.z - u.z) - (v.z - u.z) * (p.y - u.y);
    };
    const double s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
    if (!((s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0))) continue;
    const Vector3 n = cross(b - a, c - a);
    if (n.x == 0) continue;
    // Solves n . (q - a) = 0 for x at p's y and z. A plane parallel to the ray was skipped above,
    // as it would divide by zero.
    const double x = a.x - (n.y * (p.y - a.y) + n.z * (p.z - a.z)) / n.x;
    crossings += x > p.x;
  }
  return crossings % 2 == 1;
}

TEST(BspTreeTest, PointsOfACubeAreInFrontBehindOrOnTheSurface) {
  const auto mesh = meshOf(relief_test::boxFacets({0, 0, 0}, {2, 2, 2}));
  const auto tree = mesh->buildBspTree();
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->triangulation(), mesh.get());
  struct Case {
    Point3 p;
    int expected;
  };
  const Case kCases[] = {{{1, 1, 1}, 10}, {{3, 1, 1}, 9}, {{1, 1, -0.5}, 9}, {{1, 1, 2}, 7}, {{0, 1, 1}, 7},
                         {{2, 2, 2}, 7}, {{2.5, 2.5, 1}, 9}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.p.x << " " << c.p.y << " " << c.p.z);
    EXPECT_EQ(tree->classifyPoint(c.p), c.expected);
  }
}

TEST(BspTreeTest, ClassificationOfATorusAgreesWithRayCasting) {
  const auto mesh = meshOf(relief_test::torusFacets({0, 0, 0}, 5, 2, 24, 12));
  const auto tree = mesh->buildBspTree();
  ASSERT_TRUE(tree);
  std::mt19937 random(11);
  std::uniform_real_distribution<double> coordinate(-8, 8);
  int inside = 0;
  for (int i = 0; i < 2000; i++) {
    // Halving z to the range -4 to 4 lets more points fall inside the ring. The count checked at
    // the end keeps outside points alone from passing the test.
    const Point3 p(coordinate(random), coordinate(random), coordinate(random) / 2);
    const int expected = insideByRay(*mesh, p) ? 10 : 9;
    SCOPED_TRACE(testing::Message() << p.x << " " << p.y << " " << p.z);
    ASSERT_EQ(tree->classifyPoint(p), expected);
    inside += expected == 10;
  }
  EXPECT_GT(inside, 100);
}

TEST(BspTreeTest, TooDeepATreeFailsWithAMessage) {
  // Every plane of a convex mesh leaves all other triangles on one side.
  const auto mesh = meshOf(relief_test::sphereFacets({0, 0, 0}, 1, 8, 8));
  std::string error = "old text";
  // The last argument limits the depth: the chain of planes outgrows 10 but fits in 1000, and the
  // successful build clears the message.
  EXPECT_FALSE(BspTree::build(*mesh, error, ToleranceSettings(), 10));
  EXPECT_EQ(error, "BSP Build Fail Due To high No. Of Triangles ");
  EXPECT_TRUE(BspTree::build(*mesh, error, ToleranceSettings(), 1000));
  EXPECT_EQ(error, "");
}

TEST(BspTreeTest, EmptyOrDegenerateInputGivesARootWithoutPlane) {
  Triangulation empty;
  auto tree = empty.buildBspTree();
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->classifyPoint(Point3(0, 0, 0)), 0);
  // Collinear corners and a repeated corner both give a zero normal, so there is no plane to
  // choose and the root keeps both ids.
  const auto flat = meshOf({{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}}});
  tree = flat->buildBspTree();
  ASSERT_TRUE(tree);
  EXPECT_FALSE(tree->root()->plane);
  EXPECT_EQ(tree->root()->ids, (std::vector<TriangleId>{0, 1}));
  EXPECT_EQ(tree->classifyPoint(Point3(5, 5, 5)), 0);
}

TEST(BspTreeTest, SplittingKeepsWholePolygonsOnOneSideAndSharesCutPoints) {
  const BspPlane plane{0, Vector3(0, 0, 1)};
  BspPolygon front, back;
  // A corner on the plane and two behind: behind as a whole.
  EXPECT_EQ(splitPolygon(BspPolygon{{{0, 0, 0}, {1, 0, -1}, {0, 1, -1}}, {4}}, plane, 1e-13, front, back), kToBack);
  EXPECT_EQ(splitPolygon(BspPolygon{{{0, 0, 0}, {1, 0, 1}, {0, 1, 1}}, {4}}, plane, 1e-13, front, back), kToFront);
  EXPECT_EQ(splitPolygon(BspPolygon{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {4}}, plane, 1e-13, front, back),
            kAllOnPlane);
  // The plane z = 0 cuts two edges at their middles, (1, 0, 0) and (0, 1, 0). The front gets two
  // corners and both cuts, the back one corner and both cuts.
  ASSERT_EQ(splitPolygon(BspPolygon{{{0, 0, -1}, {2, 0, 1}, {0, 2, 1}}, {4}}, plane, 1e-13, front, back), kSplit);
  EXPECT_EQ(front.ids, std::vector<TriangleId>{4});
  EXPECT_EQ(back.ids, std::vector<TriangleId>{4});
  ASSERT_EQ(front.points.size(), 4u);
  ASSERT_EQ(back.points.size(), 3u);
  for (const Point3& p : back.points) {
    if (p.z == 0) {
      // The comparison is exact: both halves must hold the same cut points, or a gap could open
      // between them.
      EXPECT_EQ(std::count(front.points.begin(), front.points.end(), p), 1);
    }
  }
  EXPECT_TRUE(back.points[0] == Point3(0, 1, 0));
  EXPECT_TRUE(back.points[2] == Point3(1, 0, 0));
}

TEST(BspTreeTest, PolygonPlaneAndAxisPlaneChoice) {
  const BspPlane plane = polygonPlane(BspPolygon{{{0, 0, 3}, {1, 0, 3}, {1, 1, 3}, {0, 1, 3}}, {}});
  EXPECT_TRUE(plane.normal == Vector3(0, 0, 1));
  // Points on a plane satisfy normal . p + offset = 0, so z = 3 has the offset -3.
  EXPECT_DOUBLE_EQ(plane.offset, -3);
  EXPECT_TRUE(polygonPlane(BspPolygon{{{0, 0, 0}, {1, 0, 0}}, {}}).normal == Vector3(0, 0, 0));
  std::vector<BspPolygon> polygons = {{{{0, 0, 0}, {2, 0, 0}, {0, 4, 6}}, {1}}};
  size_t first = 0;
  BspPlane axis;
  std::vector<TriangleId> ids;
  ASSERT_TRUE(choosePlane(polygons, first, 4, axis, ids));  // 4 mod 3: the y axis
  EXPECT_TRUE(axis.normal == Vector3(0, 1, 0));
  // The middle of the polygon's y range, 0 to 4, is y = 2. This plane comes from no triangle, so
  // first stays at 0 and ids is empty.
  EXPECT_DOUBLE_EQ(axis.offset, -2);
  EXPECT_EQ(first, 0u);
  EXPECT_TRUE(ids.empty());
}

}  // namespace
}  // namespace qvd::CT_Geometry
