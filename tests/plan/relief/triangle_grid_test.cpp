/*
 * Checks the cell grid that narrows a box or point query down to candidate triangles. A grid is
 * built once from a mesh and then queried; a query fills a sorted id set and returns a status. One
 * test compares random boxes with a brute-force search, and the others pin the number of
 * divisions, the failure messages and grids of almost no thickness.
 */
#include <random>

#include <gtest/gtest.h>

#include "relief/triangle_grid.h"
#include "relief/triangulation.h"
#include "stl_fixtures.h"

namespace qvd::CT_Geometry {
namespace {

TEST(TriangleGridTest, DivisionsGrowWithTheCubeRootOfTheTriangleCount) {
  // The expected values are the cube root rounded up, less one, and at least 3: 64 gives 4 - 1 =
  // 3, 65 gives 5 - 1 = 4, and 1001 gives 11 - 1 = 10.
  const std::pair<uint64_t, uint64_t> kCases[] = {{0, 3},    {27, 3},    {64, 3},   {65, 4},
                                                  {125, 4},  {1000, 9},  {1001, 10}, {1000000, 99}};
  for (const auto& [count, divisions] : kCases) {
    SCOPED_TRACE(count);
    EXPECT_EQ(TriangleGrid::divisionsFor(count), divisions);
  }
}

TEST(TriangleGridTest, BoxQueriesFindEveryTriangleWhoseBoxTheyTouch) {
  const auto mesh = relief_test::meshOf(relief_test::sphereFacets({1, 2, 3}, 2, 12, 18));
  const TriangleGrid grid = TriangleGrid::build(*mesh);
  EXPECT_EQ(grid.divisions(0), TriangleGrid::divisionsFor(mesh->triangles().size()));
  std::mt19937 random(3);
  std::uniform_real_distribution<double> coordinate(-2, 6);
  for (int i = 0; i < 300; i++) {
    const BoundingBox query(Point3(coordinate(random), coordinate(random), coordinate(random)),
                            Point3(coordinate(random), coordinate(random), coordinate(random)));
    TriangleIdSet found;
    const Status status = grid.queryBox(query, found);
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
    for (TriangleId t = 0; t < mesh->triangles().size(); t++) {
      BoundingBox box;
      for (int k = 0; k < 3; k++) box.extend(mesh->triangleVertex(t, k));
      // Only misses count as errors; ids found beyond these are allowed and not looked at.
      if (box.overlaps(query, Tolerance{true, 0, 0})) {
        ASSERT_TRUE(std::binary_search(found.begin(), found.end(), t)) << "query " << i << " missed " << t;
      }
    }
    if (status.ok()) EXPECT_FALSE(found.empty());
    else EXPECT_TRUE(found.empty());
  }
}

TEST(TriangleGridTest, FailuresNameTheirReason) {
  Triangulation mesh;
  // No triangle uses (9,9,9); it only stretches the grid, so that the cells away from the origin
  // are empty.
  for (const Point3& p : {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), Point3(9, 9, 9)}) mesh.addVertex(p);
  Triangle t;
  t.init(0, 1, 2);
  mesh.addTriangle(t);
  const TriangleGrid grid = TriangleGrid::build(mesh);
  ASSERT_EQ(grid.divisions(2), 3u);
  TriangleIdSet found;
  Status status = grid.queryBox(Point3(20, 20, 20), Point3(30, 30, 30), found);
  EXPECT_EQ(status.code, 2);
  EXPECT_EQ(status.detail, 1);
  EXPECT_EQ(status.message, "OUT_OF_BOUNDING_BOX");
  status = grid.queryBox(Point3(8, 8, 8), Point3(9, 9, 9), found);  // only empty cells
  EXPECT_EQ(status.message, "ENTITY_NOT_EXIST");
  EXPECT_EQ(grid.queryPoint(Point3(9.5, 0, 0), found).message, "OUT_OF_BOUNDING_BOX");
  // The far corner's point query lands in the extra cell beyond the last division.
  EXPECT_EQ(grid.queryPoint(Point3(9, 9, 9), found).message, "ENTITY_NOT_EXIST");
  EXPECT_TRUE(grid.queryPoint(Point3(0.2, 0.2, 0), found).ok());
  EXPECT_EQ(found, TriangleIdSet{0});
  // A box touching only the 1e-13 margin is not outside.
  found.clear();
  status = grid.queryBox(Point3(-1, -1, -1), Point3(-5e-14, -5e-14, -5e-14), found);
  EXPECT_TRUE(status.ok()) << status.message;
}

TEST(TriangleGridTest, FlatMeshesGetAThinGrid) {
  const auto mesh = relief_test::meshOf({{{0, 0, 5}, {4, 0, 5}, {0, 4, 5}}, {{4, 0, 5}, {4, 4, 5}, {0, 4, 5}}});
  const TriangleGrid grid = TriangleGrid::build(*mesh);
  EXPECT_NEAR(grid.max().z - grid.min().z, 2e-13, 4e-15);
  TriangleIdSet found;
  // Triangle 0 ends at the line x + y = 4 and misses this corner, but its box reaches (4,4), so
  // the grid returns it too.
  EXPECT_TRUE(grid.queryBox(Point3(3.9, 3.9, 0), Point3(4, 4, 10), found).ok());
  EXPECT_EQ(found, (TriangleIdSet{0, 1}));
  // Far from the origin the margin vanishes in rounding; queries still work.
  const auto far = relief_test::meshOf({{{1e6, 0, 1e6}, {1e6 + 4, 0, 1e6}, {1e6, 4, 1e6}}});
  // Doubles near 1e6 lie about 1.2e-10 apart, so adding 1e-13 changes nothing and z has no extent
  // left. The query must cope with that.
  const TriangleGrid farGrid = TriangleGrid::build(*far);
  found.clear();
  EXPECT_TRUE(farGrid.queryPoint(Point3(1e6 + 1, 1, 1e6), found).ok());
}

}  // namespace
}  // namespace qvd::CT_Geometry
