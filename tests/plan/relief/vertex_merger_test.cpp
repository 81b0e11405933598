#include <random>

#include <gtest/gtest.h>

#include "relief/vertex_merger.h"

namespace qvd::CT_Geometry {
namespace {

// Many copies of grid points, each copy moved by less than half the
// tolerance, in a shuffled order: every copy of a point is one vertex, which
// keeps the first copy's position and is numbered in order of first arrival.
// Enough positions for the work to be split, so that copies of one point
// meet across ranges, parts and cell borders.
TEST(VertexMergerTest, CopiesWithinTheToleranceAreOneVertexInOrderOfArrival) {
  const double tolerance = 1e-9;
  const int side = 80, copies = 6;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> jitter(-0.45 * tolerance, 0.45 * tolerance);
  std::vector<int> pointOf;
  for (int point = 0; point < side * side * side / 8; point++)
    for (int copy = 0; copy < copies; copy++) pointOf.push_back(point);
  std::shuffle(pointOf.begin(), pointOf.end(), random);
  std::vector<Point3> positions;
  for (int point : pointOf) {
    const Point3 grid(point % side * 0.5, point / side % side * 0.25, point / side / side * 1e-3);
    const bool exact = random() % 3 == 0;  // exact repeats too
    positions.push_back(exact ? grid : grid + Point3(jitter(random), jitter(random), jitter(random)));
  }

  const VertexMerger::Result result = VertexMerger(tolerance).merge(positions);

  std::vector<int64_t> vertexOf(side * side * side / 8, -1);
  std::vector<Point3> expected;
  std::vector<uint64_t> expectedIndex;
  for (size_t i = 0; i < positions.size(); i++) {
    if (vertexOf[pointOf[i]] < 0) {
      vertexOf[pointOf[i]] = int64_t(expected.size());
      expected.push_back(positions[i]);
    }
    expectedIndex.push_back(uint64_t(vertexOf[pointOf[i]]));
  }
  ASSERT_EQ(result.vertices.size(), expected.size());
  EXPECT_EQ(result.finalIndex, expectedIndex);
  for (size_t v = 0; v < expected.size(); v++) {
    EXPECT_EQ(result.vertices[v].x, expected[v].x);
    EXPECT_EQ(result.vertices[v].y, expected[v].y);
    EXPECT_EQ(result.vertices[v].z, expected[v].z);
  }
}

}  // namespace
}  // namespace qvd::CT_Geometry
