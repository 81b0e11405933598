/*
 * Checks spatial trees over points, segments, triangles and boxes, largely by comparing their
 * searches with plain scans over the same primitives. Closest-point and first-hit searches return
 * a pair whose second part is a primitive index, -1 when nothing is found. Ray hits are ordered by
 * distance and then by index, so that ties have one right answer. The scans use the tree's own
 * simplices for the intersections, so the ray tests check the traversal and not the triangle
 * formula.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <random>

#include <gtest/gtest.h>

#include "geode/trees/particle_tree.h"
#include "geode/trees/simplex_tree.h"

namespace geode {
namespace {

Array<Vec2> random_points(int n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<real> coordinate(-10, 10);
  Array<Vec2> points;
  for (int i = 0; i < n; i++) points.append(Vec2(coordinate(random), coordinate(random)));
  return points;
}

// A later point replaces the best only when strictly nearer, so equal distances give the lowest
// index. Without points the result is -1.
int brute_force_nearest(const Array<Vec2>& points, const Vec2& query) {
  int best = -1;
  for (int i = 0; i < points.size(); i++)
    if (best < 0 || sqr_distance(points[i], query) < sqr_distance(points[best], query)) best = i;
  return best;
}

TEST(ParticleTreeTest, ClosestPointMatchesBruteForce) {
  const Array<Vec2> points = random_points(500, 1);
  const auto tree = new_<ParticleTree<Vec2>>(points, 8);
  for (const Vec2& query : random_points(200, 2)) {
    const auto [point, index] = tree->closest_point(query);
    // The assertion ends the test on a wrong index, before that index is used to look up a point.
    ASSERT_EQ(index, brute_force_nearest(points, query));
    EXPECT_EQ(point, points[index]);
  }
}

TEST(ParticleTreeTest, DistanceBoundAndEmptyTree) {
  const auto tree = new_<ParticleTree<Vec2>>(Array<Vec2>{{0, 0}, {3, 4}}, 8);
  // From (3, 0) the points lie 3 and 4 away. A bound of 2.9 finds nothing, while a bound of
  // exactly 3 still finds point 0, so the bound is inclusive.
  EXPECT_EQ(tree->closest_point(Vec2(3, 0), 2.9).y, -1);
  // With no result the returned point is NaN, so it can't be mistaken for a real position.
  EXPECT_TRUE(is_nan(tree->closest_point(Vec2(3, 0), 2.9).x));
  EXPECT_EQ(tree->closest_point(Vec2(3, 0), 3).y, 0);
  // The squared distances are 9 + 6.76 = 15.76 to point 0 and 1.4² = 1.96 to point 1.
  EXPECT_EQ(tree->closest_point(Vec2(3, 2.6)).y, 1);
  const auto empty = new_<ParticleTree<Vec2>>(Array<Vec2>(), 8);
  EXPECT_EQ(empty->closest_point(Vec2(0, 0)).y, -1);
}

// A square with a square hole: a loop of segments over shared points.
Ref<SimplexTree<Vec2, 1>> square_with_hole() {
  const Array<Vec2> X{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 1}, {1, 3}, {3, 3}, {3, 1}};
  Array<Vector<int, 2>> segments;
  for (int i = 0; i < 4; i++) segments.append(Vector<int, 2>(i, (i + 1) % 4));
  // The hole's points start at index 4, and the remainder closes the loop: i = 3 joins point 7
  // back to point 4.
  for (int i = 0; i < 4; i++) segments.append(Vector<int, 2>(4 + i, 4 + (i + 1) % 4));
  return new_<SimplexTree<Vec2, 1>>(new_<SegmentSoup>(segments), X, 1);
}

TEST(SimplexTreeTest, InsideFollowsParity) {
  const auto tree = square_with_hole();
  struct Case {
    Vec2 point;
    bool inside;
  };
  // A point is inside when a ray from it crosses the outline an odd number of times. Going right
  // from (2, 2) crosses x = 3 and x = 4, so it is outside; from (3.5, 2) only x = 4 is left. At
  // (0.5, 1) such a ray meets hole corners, where a careless count goes wrong.
  const Case kCases[] = {
      {{0.5, 0.5}, true},  {{2, 2}, false}, {{3.5, 2}, true}, {{5, 2}, false},
      {{-1, 1}, false},    {{0.5, 1}, true},  // level with a hole vertex
      {{2, 4.5}, false},   {{2, 0.5}, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.point));
    EXPECT_EQ(tree->inside(c.point), c.inside);
  }
}

// Triangles crowding towards a plane, so that splits by area peel off one
// at a time: the ray tree must stay shallow enough for its searches.
TEST(SimplexTreeTest, RaysThroughTrianglesCrowdingTowardsAPlane) {
  Array<Vec3> X;
  Array<Vec3i> triangles;
  for (int k = 0; k < 3000; k++) {
    // The distance to the plane x = 0 halves every eight triangles, from 1 down to about 2^-375,
    // which a double still tells apart from zero.
    const real x = std::exp2(-k / 8.0);
    const int v = X.size();
    X.append(Vec3(x, -1, -1));
    X.append(Vec3(x, 1, -1));
    X.append(Vec3(x, 0, 1));
    triangles.append(Vec3i(v, v + 1, v + 2));
  }
  const auto tree = new_<SimplexTree<Vec3, 2>>(new_<TriangleSoup>(triangles), X, 4);
  // The first ray comes from behind the plane and meets the triangles in reverse order of index.
  // Its distances are about 1 + x, so the smallest x values are lost to rounding and the index has
  // to order those hits. The second ray comes from the other side and meets triangle 0 first.
  for (const Ray<Vec3>& ray : {Ray<Vec3>(Vec3(-1, 0.1, 0.2), Vec3(1, 0, 0)),
                               Ray<Vec3>(Vec3(2, -0.3, 0.1), Vec3(-1, 0.01, 0))}) {
    Array<Tuple<real, int>> expected;
    for (int i = 0; i < triangles.size(); i++) {
      real t;
      if (tree->simplex(i).intersection(ray, 0, t)) expected.append(Tuple<real, int>(t, i));
    }
    std::sort(expected.begin(), expected.end(), [](const Tuple<real, int>& a, const Tuple<real, int>& b) {
      return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    // Both rays must pass through all the triangles; otherwise the comparisons below could succeed
    // on a short or empty list.
    ASSERT_EQ(expected.size(), 3000);
    EXPECT_EQ(tree->intersections(ray, 0), expected);
    const Tuple<real, int> first = tree->first_intersection(ray);
    EXPECT_EQ(first.x, expected[0].x);
    EXPECT_EQ(first.y, expected[0].y);
  }
}

// Rays of every kind the searches treat apart: oblique ones, ones along
// axes or with zero components of either sign, a thickness, a length, and a
// start far off. A grid of unit cubes' faces puts triangle edges and
// corners on the axis rays' paths.
TEST(SimplexTreeTest, RaysOfEveryKindAgreeWithBruteForce) {
  Array<Vec3> X;
  Array<Vec3i> triangles;
  for (int axis = 0; axis < 3; axis++)
    for (int plane = 0; plane <= 2; plane++)
      for (int a = 0; a < 2; a++)
        for (int b = 0; b < 2; b++) {
          // u and w are the two axes lying in the plane, for example 2 and 0 when axis is 1. v is
          // the index of the first of the four corners this square adds; squares don't share
          // vertices, so touching triangles meet only by position.
          const int u = (axis + 1) % 3, w = (axis + 2) % 3, v = X.size();
          for (const auto& [du, dw] : {std::pair(0, 0), std::pair(1, 0), std::pair(1, 1), std::pair(0, 1)}) {
            Vec3 x;
            x[axis] = plane;
            x[u] = a + du;
            x[w] = b + dw;
            X.append(x);
          }
          // The corners go around the square, so these two triangles split it along the diagonal
          // from its first to its third corner.
          triangles.append(Vec3i(v, v + 1, v + 2));
          triangles.append(Vec3i(v, v + 2, v + 3));
        }
  const auto tree = new_<SimplexTree<Vec3, 2>>(new_<TriangleSoup>(triangles), X, 4);
  const real inf = std::numeric_limits<real>::infinity();
  struct Case {
    Vec3 start, direction;
    real t_max, thickness;
  };
  // With a length of 1.5 the ray from y = -1 reaches the plane y = 0 at distance 1 but not y = 1
  // at distance 2. The ray at y = 2 + 5e-7 misses the outer faces by half its thickness of 1e-6,
  // so it still touches them.
  const Case cases[] = {
      {{-1, 0.3, 0.7}, {1, 0.2, 0.1}, inf, 0},         // oblique
      {{0.5, 0.5, 5}, {0, 0, -1}, inf, 0},             // along an axis
      {{1, 1, -3}, {0, 0, 1}, inf, 0},                 // along cube edges
      {{1, 0.5, -3}, {-0.0, 0, 1}, inf, 0},            // on faces, negative zero
      {{-2, 1, 1}, {1, 0, 0}, inf, 1e-6},              // along edges, thick
      {{-2, 2 + 5e-7, 1}, {1, 0, 0}, inf, 1e-6},       // just past the outer faces
      {{0.25, -1, 0.75}, {0, 1, 0}, 1.5, 0},           // ends before the far faces
      {{3, 3, 3}, {-1, -1, -1}, inf, 0},               // through corners
      {{3, 2.5, 0.5}, {-1, 0, 0}, inf, 0.01},          // thick, parallel to faces
      {{1e9, 0.4, 0.6}, {-1, 1e-9, 0}, inf, 0},        // from far off
      {{0.6, -4, 1.3}, {0.01, 1, -0.02}, inf, 0.001},  // oblique and thick
  };
  for (const Case& c : cases) {
    const Ray<Vec3> ray(c.start, c.direction, c.t_max);
    SCOPED_TRACE(testing::Message() << ray.start << " " << ray.direction << " " << c.thickness);
    Array<Tuple<real, int>> expected;
    for (int i = 0; i < triangles.size(); i++) {
      real t;
      if (tree->simplex(i).intersection(ray, c.thickness, t)) expected.append(Tuple<real, int>(t, i));
    }
    std::sort(expected.begin(), expected.end(), [](const Tuple<real, int>& a, const Tuple<real, int>& b) {
      return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    // The comparison is exact, with no tolerance: the tree has to report the very distances that
    // the single triangles give.
    EXPECT_EQ(tree->intersections(ray, c.thickness), expected);
    const Tuple<real, int> first = tree->first_intersection(ray, c.thickness);
    // Where several triangles are hit at the same distance, the single-hit search must settle on
    // the lowest index, just as the sorted list does. A miss gives -1, and the distance is then
    // left unchecked.
    EXPECT_EQ(first.y, expected.empty() ? -1 : expected[0].y);
    if (!expected.empty()) {
      EXPECT_EQ(first.x, expected[0].x);
    }
  }
}

TEST(SimplexTreeTest, ClosestPointOnSegments) {
  const auto tree = square_with_hole();
  // Inside the hole, the lower edge at y = 1 is 0.8 away, the sides 1 and the upper edge 1.2.
  const auto [point, index] = tree->closest_point(Vec2(2, 1.8));
  EXPECT_EQ(point, Vec2(2, 1));
  EXPECT_EQ(tree->simplex(index).x0.y, 1);
  // The hole's centre is 1 away from all four of its edges, beyond the bound of 0.5.
  EXPECT_EQ(tree->closest_point(Vec2(2, 2), 0.5).y, -1);
}

TEST(BoxTreeTest, LeavesHoldAtMostLeafSizeAndCoverTheirPrims) {
  Array<Box2> boxes;
  for (const Vec2& p : random_points(100, 3)) boxes.append(Box2(p).thickened(0.1));
  const auto tree = new_<BoxTree<Vec2>>(boxes, 3);
  int seen = 0;
  for (int node = 0; node < tree->node_count(); node++) {
    // Checked at inner nodes as well as leaves, because a search skips a whole subtree on the
    // strength of its box.
    for (const int prim : tree->prims(node)) EXPECT_TRUE(tree->box(node).contains(boxes[prim]));
    if (tree->is_leaf(node)) {
      EXPECT_LE(tree->prims(node).size(), 3);
      // Only leaves are added up; their sizes must come to the number of boxes.
      seen += tree->prims(node).size();
    }
  }
  EXPECT_EQ(seen, 100);
  int hits = 0;
  tree->for_each_intersecting(Box2(Vec2(-10, -10), Vec2(0, 0)), [&](int prim) {
    // Each reported box must really intersect the query. The count below then agrees with the scan
    // only if none was missed, unless another was reported twice.
    EXPECT_TRUE(boxes[prim].intersects(Box2(Vec2(-10, -10), Vec2(0, 0))));
    hits++;
  });
  int expected = 0;
  for (const Box2& b : boxes) expected += b.intersects(Box2(Vec2(-10, -10), Vec2(0, 0)));
  EXPECT_EQ(hits, expected);
}

}  // namespace
}  // namespace geode
