/*
 * Runs TriMesh's face and edge walks on small flat meshes whose answers can be worked out by hand.
 * The strip helper builds a mesh with predictable vertex and face numbers, so tests name expected
 * handles directly. The later tests turn to ties, unreachable targets and zero-length edges, where
 * a walk could fail to end.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "openmesh/tri_mesh.h"

namespace geode {
namespace {

using FaceHandle = OpenMesh::FaceHandle;
using VertexHandle = OpenMesh::VertexHandle;

// A flat strip along x of n unit squares, each split into two triangles;
// vertex 2i is at (i, 0, 0), vertex 2i + 1 at (i, 1, 0).
TriMesh strip(int n) {
  Array<Vec3> X;
  Array<Vec3i> faces;
  for (int i = 0; i <= n; i++) X.extend(Array<Vec3>{Vec3(i, 0, 0), Vec3(i, 1, 0)});
  for (int i = 0; i < n; i++) {
    // Both triangles run counter-clockwise seen from +z and share the diagonal from 2i to 2i + 3,
    // so neighbours traverse a common edge in opposite directions, as OpenMesh's halfedges need.
    faces.append(Vec3i(2 * i, 2 * i + 2, 2 * i + 3));
    faces.append(Vec3i(2 * i, 2 * i + 3, 2 * i + 1));
  }
  return TriMesh(faces, X);
}

TEST(TriMeshWalksTest, NearestFaceWalksAlongAStripToThePointsProjection) {
  const TriMesh mesh = strip(20);
  struct Case {
    Vec3 point;
    int face;
  };
  // Square i owns faces 2i and 2i + 1: at x 7.7 the fraction 0.7 exceeds y 0.2, giving 2 * 7 = 14.
  // The z values don't affect the answer on a flat strip.
  const Case kCases[] = {
      {Vec3(7.7, 0.2, 1), 14},   // below the diagonal of square 7
      {Vec3(7.2, 0.7, -3), 15},  // above it
      {Vec3(19.5, 0.1, 0), 38},
      {Vec3(0.1, 0.05, 0), 0},  // on the start face
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(mesh.nearest_face(c.point, FaceHandle(0)), FaceHandle(c.face)) << c.point;
    EXPECT_EQ(mesh.nearest_face(c.point, VertexHandle(0)), FaceHandle(c.face)) << c.point;
  }
}

TEST(TriMeshWalksTest, EdgePathDistancesOnTheUnitSquare) {
  const TriMesh square(Array<Vec3i>{Vec3i(0, 1, 2), Vec3i(0, 2, 3)},
                       Array<Vec3>{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0)});
  EXPECT_DOUBLE_EQ(square.edge_path_distances(VertexHandle(0), VertexHandle(2)).at(VertexHandle(2)),
                   std::sqrt(2.0));
  // The diagonal joins 0 and 2, so 1 reaches 3 only over two unit sides.
  EXPECT_DOUBLE_EQ(square.edge_path_distances(VertexHandle(1), VertexHandle(3)).at(VertexHandle(3)), 2);
  // Each target is also a source, so both are at 0 and no other vertex is reported.
  const auto only_sources =
      square.edge_path_distances({VertexHandle(0), VertexHandle(1)}, {VertexHandle(1), VertexHandle(0)});
  EXPECT_EQ(only_sources, (TriMesh::Distances{{VertexHandle(0), 0}, {VertexHandle(1), 0}}));
  const auto path = square.shortest_edge_path(VertexHandle(1), VertexHandle(3));
  ASSERT_EQ(path.size(), 3u);
  EXPECT_EQ(path.front(), VertexHandle(1));
  EXPECT_EQ(path.back(), VertexHandle(3));
  EXPECT_EQ(square.shortest_edge_path(VertexHandle(2), VertexHandle(2)), std::vector<VertexHandle>{VertexHandle(2)});
}

TEST(TriMeshWalksTest, ShortestPathAlongAStripAndBetweenSeparatePieces) {
  TriMesh mesh = strip(10);
  const auto path = mesh.shortest_edge_path(VertexHandle(0), VertexHandle(20));
  ASSERT_EQ(path.size(), 11u);
  for (int i = 0; i <= 10; i++) EXPECT_EQ(path[i], VertexHandle(2 * i));
  // A lone vertex and a separate triangle: no path, no face, no endless walk.
  mesh.add_vertices(Array<Vec3>{Vec3(50, 0, 0), Vec3(60, 0, 0), Vec3(61, 0, 0), Vec3(60, 1, 0)});
  // strip(10) uses vertices 0 to 21, so the lone vertex is 22 and the triangle 23 to 25.
  mesh.add_faces(Array<Vec3i>{Vec3i(23, 24, 25)});
  EXPECT_TRUE(mesh.shortest_edge_path(VertexHandle(0), VertexHandle(22)).empty());
  EXPECT_TRUE(mesh.shortest_edge_path(VertexHandle(0), VertexHandle(24)).empty());
  EXPECT_FALSE(mesh.nearest_face(Vec3(50, 0, 0), VertexHandle(22)).is_valid());
  // An unreached target has no entry at all, so callers must look before using at().
  EXPECT_EQ(mesh.edge_path_distances(VertexHandle(0), VertexHandle(22)).count(VertexHandle(22)), 0u);
}

TEST(TriMeshWalksTest, CoincidentVerticesDoNotMakeThePathCycle) {
  // Three corners of a fan at the same place: zero-length edges between them.
  const TriMesh mesh(Array<Vec3i>{Vec3i(0, 1, 2), Vec3i(0, 2, 3), Vec3i(0, 3, 4)},
                     Array<Vec3>{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)});
  // The shortest way is 4, 3, 2, 1, of length sqrt(2), with its last two edges of length 0. A path
  // that repeats no vertex has at most 5.
  const auto path = mesh.shortest_edge_path(VertexHandle(4), VertexHandle(1));
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.back(), VertexHandle(1));
  EXPECT_LE(path.size(), 5u);
}

}  // namespace
}  // namespace geode
