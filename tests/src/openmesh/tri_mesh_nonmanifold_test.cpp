/*
 * Checks how a mesh groups the faces around a vertex and how it splits vertices and edges along
 * cuts. Each test builds a small mesh whose faces and vertices can be counted by hand, asks for a
 * split, then compares handles, vertex counts and connected components. Splits change the mesh in
 * place, so group counts are read before the split and a fresh fan serves as the untouched
 * reference.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "openmesh/tri_mesh.h"

namespace geode {
namespace {

using EdgeHandle = OpenMesh::EdgeHandle;
using FaceHandle = OpenMesh::FaceHandle;
using VertexHandle = OpenMesh::VertexHandle;

// Faces flagged as deleted are skipped, so a position in the result need not equal the face's
// handle once a split has replaced faces.
std::vector<Vec3i> live_face_vertices(const TriMesh& mesh) {
  std::vector<Vec3i> faces;
  for (int f = 0; f < int(mesh.n_faces()); f++) {
    if (mesh.status(FaceHandle(f)).deleted()) continue;
    const auto v = mesh.face_vertices(FaceHandle(f));
    faces.push_back(Vec3i(v.x.idx(), v.y.idx(), v.z.idx()));
  }
  return faces;
}

// A hexagonal fan around vertex 0 in the plane; open between its last and
// first triangle unless closed.
TriMesh fan(bool closed) {
  Array<Vec3> X{Vec3(0, 0, 0)};
  for (int i = 0; i < 6; i++) X.append(Vec3(std::cos(i * M_PI / 3), std::sin(i * M_PI / 3), 0));
  Array<Vec3i> faces;
  // The modulo closes the ring: i = 5 gives (0, 6, 1). The open fan stops at i = 4 with (0, 5, 6),
  // leaving the gap between vertices 6 and 1.
  for (int i = 0; i < (closed ? 6 : 5); i++) faces.append(Vec3i(0, 1 + i, 1 + (i + 1) % 6));
  return TriMesh(faces, X);
}

TEST(TriMeshNonmanifoldTest, BowTieVertexSplitsIntoOnePerFan) {
  TriMesh mesh(Array<Vec3i>{Vec3i(0, 1, 2), Vec3i(0, 3, 4)},
               Array<Vec3>{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(-1, 0, 0), Vec3(-1, -1, 0)});
  EXPECT_EQ(mesh.nonmanifold_face_groups(VertexHandle(0), {}).size(), 2u);
  const auto vertices = mesh.split_nonmanifold_vertex(VertexHandle(0), {});
  ASSERT_EQ(vertices.size(), 2u);
  // The first group keeps the original vertex; the second gets a new one at the same position.
  EXPECT_EQ(vertices[0], VertexHandle(0));
  EXPECT_EQ(mesh.X()[vertices[1].idx()], Vec3(0, 0, 0));
  const auto faces = live_face_vertices(mesh);
  ASSERT_EQ(faces.size(), 2u);
  for (int a = 0; a < 3; a++)
    for (int b = 0; b < 3; b++) EXPECT_NE(faces[0][a], faces[1][b]);
  EXPECT_EQ(mesh.vertex_components().x, 2);
  EXPECT_EQ(mesh.nonmanifold_face_groups(VertexHandle(0), {}).size(), 1u);
}

TEST(TriMeshNonmanifoldTest, FanGroupsFollowTheCuts) {
  struct Case {
    const char* name;
    bool closed;
    std::vector<std::pair<int, int>> cuts;  // edges by their ends
    // Around a closed ring the first cut only opens it, so two cuts are needed for two groups. An
    // open fan already has a gap, so one interior cut is enough.
    size_t groups;
  };
  const Case kCases[] = {
      {"interior vertex", true, {}, 1},
      {"interior vertex cut once", true, {{0, 3}}, 1},
      {"interior vertex cut twice", true, {{0, 3}, {0, 5}}, 2},
      {"boundary vertex", false, {}, 1},
      {"boundary vertex cut by an interior edge", false, {{0, 3}}, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TriMesh mesh = fan(c.closed);
    TriMesh::EdgeSet cuts;
    for (const auto& [a, b] : c.cuts) cuts.insert(mesh.edge_between(VertexHandle(a), VertexHandle(b)));
    EXPECT_EQ(mesh.nonmanifold_face_groups(VertexHandle(0), cuts).size(), c.groups);
    const size_t faces = live_face_vertices(mesh).size();
    const auto vertices = mesh.split_nonmanifold_vertex(VertexHandle(0), cuts);
    EXPECT_EQ(vertices.size(), c.groups);
    EXPECT_EQ(live_face_vertices(mesh).size(), faces);  // no face is lost
    EXPECT_NEAR(mesh.area(), fan(c.closed).area(), 1e-12);
    // With a single group there is nothing to separate, so even the case with one cut must leave
    // the connectivity as it was.
    if (c.groups == 1) {
      EXPECT_EQ(mesh.elements(), fan(c.closed).elements());
    }
  }
}

TEST(TriMeshNonmanifoldTest, SplittingEdges) {
  // A boundary edge gives one invalid handle and changes nothing.
  TriMesh open = fan(false);
  // Vertices 1 and 2 form the outer side of the first triangle, so this edge has one face.
  const EdgeHandle rim = open.edge_between(VertexHandle(1), VertexHandle(2));
  const auto none = open.split_nonmanifold_edge(rim);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_FALSE(none[0].is_valid());
  EXPECT_EQ(open.elements(), fan(false).elements());

  // An edge between two interior vertices stays and comes back alone.
  TriMesh sphere;
  sphere.add_sphere(Vec3(0, 0, 0), 1, 8);
  // Vertex 0 is a pole and each ring has 8 vertices, so 1 and 9 are neighbours on the first two
  // rings.
  const EdgeHandle inner = sphere.edge_between(VertexHandle(1), VertexHandle(9));
  ASSERT_TRUE(inner.is_valid());
  EXPECT_EQ(sphere.split_nonmanifold_edge(inner), std::vector<EdgeHandle>{inner});
  EXPECT_EQ(sphere.n_vertices(), 2u + 7 * 8);

  // An edge across a strip, from rim to rim, opens it in two.
  TriMesh strip(Array<Vec3i>{Vec3i(0, 1, 4), Vec3i(0, 4, 3), Vec3i(1, 2, 5), Vec3i(1, 5, 4)},
                Array<Vec3>{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(0, 1, 0), Vec3(1, 1, 0),
                            Vec3(2, 1, 0)});
  const EdgeHandle across = strip.edge_between(VertexHandle(1), VertexHandle(4));
  const auto joined = strip.split_nonmanifold_edge(across);
  EXPECT_EQ(joined.size(), 2u);
  EXPECT_EQ(strip.vertex_components().x, 2);
  // Both ends of the edge lie on the rim, so each is doubled: 6 + 2 = 8.
  EXPECT_EQ(strip.n_vertices(), 8u);
  EXPECT_EQ(live_face_vertices(strip).size(), 4u);

  const auto vertices = fan(true).split_nonmanifold_edges({});
  EXPECT_TRUE(vertices.empty());
  TriMesh closed = fan(true);
  const auto split = closed.split_nonmanifold_edges(
      {closed.edge_between(VertexHandle(0), VertexHandle(3)), closed.edge_between(VertexHandle(0), VertexHandle(5))});
  // Two cuts through the centre cut the fan in two: the centre and both rim
  // vertices split.
  EXPECT_EQ(split.size(), 6u);
  // Seven fan vertices plus one extra for each of the vertices 0, 3 and 5.
  EXPECT_EQ(closed.n_vertices(), 10u);
  EXPECT_EQ(closed.vertex_components().x, 2);
}

}  // namespace
}  // namespace geode
