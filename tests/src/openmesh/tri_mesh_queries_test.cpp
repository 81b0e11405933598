/*
 * Checks the read-only questions a mesh can answer: area, volume, angles, boundary loops,
 * neighbours, components and nearest points. The shapes are small enough for the expected values
 * to be worked out by hand: one triangle, a unit square, boxes, hexagonal fans and loose vertices.
 * Expected handles rely on faces and vertices being numbered in the order they were given. Further
 * tests cover empty meshes, deleted elements, and input that must raise an assertion or an
 * exception, where the text of the failed condition is compared.
 */
#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mesh_test_support.h"
#include "openmesh/tri_mesh.h"

namespace geode {
namespace {

using EdgeHandle = OpenMesh::EdgeHandle;
using FaceHandle = OpenMesh::FaceHandle;
using HalfedgeHandle = OpenMesh::HalfedgeHandle;
using VertexHandle = OpenMesh::VertexHandle;
using test::single_triangle;

// Rounded to eleven decimals, which is off by about 2e-13 and so well inside the 1e-9 tolerance
// used for the angles below.
const double kPi = 3.14159265359;

// The unit square, split along the diagonal from vertex 0 to vertex 2.
TriMesh unit_square() {
  return TriMesh(Array<Vec3i>{Vec3i(0, 1, 2), Vec3i(0, 2, 3)},
                 Array<Vec3>{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0)});
}

TEST(TriMeshQueriesTest, SingleTriangleMeasuresAndBoundary) {
  const TriMesh mesh = single_triangle();
  EXPECT_DOUBLE_EQ(mesh.area(), 0.5);
  EXPECT_DOUBLE_EQ(mesh.volume(), 0);
  EXPECT_EQ(mesh.centroid(FaceHandle(0)), Vec3(1, 1, 0) * 0.3333333333333333);
  EXPECT_EQ(mesh.triangle(FaceHandle(0)).n, Vec3(0, 0, 1));
  EXPECT_TRUE(mesh.has_boundary());
  // The halfedge taken from the face has that face on its side, so its opposite is the one that
  // runs along the boundary. Only the outer one yields a loop; the inner one gives an empty
  // result.
  const HalfedgeHandle outside = mesh.opposite_halfedge_handle(mesh.halfedge_handle(FaceHandle(0)));
  EXPECT_EQ(mesh.boundary_loop(outside).size(), 3u);
  EXPECT_TRUE(mesh.boundary_loop(mesh.halfedge_handle(FaceHandle(0))).empty());
  const auto loops = mesh.boundary_loops();
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_EQ(loops[0].size(), 3u);
  // The result has one slot for each side of the face, and a side without a neighbour holds an
  // invalid handle.
  const auto across = mesh.face_faces(FaceHandle(0));
  for (int k = 0; k < 3; k++) EXPECT_FALSE(across[k].is_valid());
  EXPECT_EQ(mesh.region_boundary({FaceHandle(0)}).size(), 3u);
  // The weights follow the corner order: 0.5 of the origin plus 0.25 each of (1, 0, 0) and (0, 1,
  // 0) gives (0.25, 0.25, 0).
  EXPECT_EQ(mesh.barycentric_point(FaceHandle(0), Vec3(0.5, 0.25, 0.25)), Vec3(0.25, 0.25, 0));
}

TEST(TriMeshQueriesTest, BoxMeasuresEdgesAndDihedrals) {
  TriMesh mesh;
  mesh.add_box(Vec3(0, 0, 0), Vec3(1, 2, 3));
  EXPECT_NEAR(mesh.volume(), 6, 1e-12);
  EXPECT_NEAR(mesh.area(), 22, 1e-12);
  EXPECT_FALSE(mesh.has_boundary());
  EXPECT_TRUE(mesh.boundary_loops().empty());
  // A box has 12 edges of its own, and each of its 6 sides adds one diagonal.
  EXPECT_EQ(mesh.edge_elements().size(), 18);
  // The box edges add up to 4 * (1 + 2 + 3) = 24. Each pair of opposite sides adds two diagonals:
  // sqrt(13) for 2 by 3, sqrt(10) for 1 by 3 and sqrt(5) for 1 by 2.
  const double lengths = 24 + 2 * (std::sqrt(13.0) + std::sqrt(10.0) + std::sqrt(5.0));
  EXPECT_NEAR(mesh.mean_edge_length(), lengths / 18, 1e-12);
  int folds = 0, flat = 0;
  for (int e = 0; e < int(mesh.n_edges()); e++) {
    // Convex box edges fold by plus a quarter turn, while the diagonals lie inside flat sides and
    // give zero. Any other angle is reported together with its edge.
    const double angle = mesh.dihedral_angle(EdgeHandle(e));
    if (std::abs(angle - kPi / 2) < 1e-9) folds++;
    else if (std::abs(angle) < 1e-9) flat++;
    else ADD_FAILURE() << "edge " << e << " folds by " << angle;
  }
  EXPECT_EQ(folds, 12);
  EXPECT_EQ(flat, 6);
  std::vector<FaceHandle> all;
  for (int f = 0; f < 12; f++) all.push_back(FaceHandle(f));
  // With the whole closed surface selected, each edge has selected faces on both sides, so no edge
  // bounds the region.
  EXPECT_TRUE(mesh.region_boundary(all).empty());
  const auto across = mesh.face_faces(FaceHandle(0));
  for (int k = 0; k < 3; k++) EXPECT_TRUE(across[k].is_valid());
  const Vec3 c = mesh.centroid();
  EXPECT_NEAR(magnitude(c - Vec3(0.5, 1, 1.5)), 0, 1e-12);
}

TEST(TriMeshQueriesTest, ConcaveFoldHasNegativeDihedral) {
  // Two triangles folded up along the x axis: a valley seen from their front.
  const TriMesh mesh(Array<Vec3i>{Vec3i(0, 1, 2), Vec3i(1, 0, 3)},
                     Array<Vec3>{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0.5, 1, 1), Vec3(0.5, -1, 1)});
  const EdgeHandle e = mesh.edge_between(VertexHandle(0), VertexHandle(1));
  ASSERT_TRUE(e.is_valid());
  // The face normals point along (0, -1, 1) and (0, 1, 1), which are perpendicular. The size is
  // therefore a quarter turn, and the minus sign marks the valley.
  EXPECT_NEAR(mesh.dihedral_angle(e), -kPi / 2, 1e-9);
}

TEST(TriMeshQueriesTest, UnitSquareCotangentsCornersAndFlips) {
  const TriMesh mesh = unit_square();
  const EdgeHandle diagonal = mesh.edge_between(VertexHandle(0), VertexHandle(2));
  ASSERT_TRUE(diagonal.is_valid());
  // The corners facing the diagonal, at vertices 1 and 3, are right angles, and the cotangent of a
  // right angle is zero.
  EXPECT_NEAR(mesh.cotan_weight(diagonal), 0, 1e-12);
  EXPECT_TRUE(mesh.flip_keeps_convex(diagonal));
  const EdgeHandle side = mesh.edge_between(VertexHandle(0), VertexHandle(1));
  // A side of the square has only one face, so there is no quad to flip within and the answer is
  // false.
  EXPECT_FALSE(mesh.flip_keeps_convex(side));
  // The corner at vertex 1 is square, the one at vertex 2 in face 0 is 45 degrees.
  EXPECT_NEAR(mesh.corner_cosine(mesh.face_halfedge_to(FaceHandle(0), VertexHandle(1))), 0, 1e-15);
  EXPECT_NEAR(mesh.corner_cosine(mesh.face_halfedge_to(FaceHandle(0), VertexHandle(2))), 1 / std::sqrt(2.0),
              1e-15);
  // Flipping the diagonal of a planar square keeps the normal.
  EXPECT_NEAR(mesh.flipped_normal_cosine(mesh.halfedge_handle(diagonal, 0)), 1, 1e-15);
  EXPECT_EQ(mesh.common_edge(FaceHandle(0), FaceHandle(1)), diagonal);
  const auto across = mesh.face_faces(FaceHandle(0));
  // Slot 0 belongs to the edge from vertex 2 back to vertex 0, which is the diagonal, and not to
  // the edge from vertex 0 to vertex 1.
  EXPECT_EQ(across[0], FaceHandle(1));
  EXPECT_FALSE(across[1].is_valid());
  EXPECT_EQ(mesh.edge_face(side), FaceHandle(0));
}

TEST(TriMeshQueriesTest, FlipOfAQuadConcaveAtOneEndKeepsNoConvexity) {
  // Vertex 3 pulled in past the diagonal from 0 to 2: concave at vertex 0's side.
  const TriMesh mesh(Array<Vec3i>{Vec3i(0, 1, 2), Vec3i(0, 2, 3)},
                     Array<Vec3>{Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(1, 0.2, 0), Vec3(2, 1, 0)});
  // The flipped edge would join vertices 1 and 3 along x = 2, but the diagonal ends at x = 1, so
  // the two do not cross inside the quad.
  EXPECT_FALSE(mesh.flip_keeps_convex(mesh.edge_between(VertexHandle(0), VertexHandle(2))));
}

TEST(TriMeshQueriesTest, IncidentFacesFollowRotationAndSkipTheBoundaryGap) {
  // A hexagonal fan around vertex 0, open between its last and first face.
  Array<Vec3> X{Vec3(0, 0, 0)};
  for (int i = 0; i < 6; i++) X.append(Vec3(std::cos(i * kPi / 3), std::sin(i * kPi / 3), 0));
  Array<Vec3i> closed, open;
  for (int i = 0; i < 6; i++) closed.append(Vec3i(0, 1 + i, 1 + (i + 1) % 6));
  // The last triangle is (0, 5, 6), so the side between vertices 6 and 1 stays open.
  for (int i = 0; i < 5; i++) open.append(Vec3i(0, 1 + i, 2 + i));
  const TriMesh full(closed, X), fan(open, X);
  const auto around = full.incident_faces(VertexHandle(0));
  ASSERT_EQ(around.size(), 6u);
  // Each face follows the previous one across a shared edge.
  for (size_t i = 1; i < around.size(); i++)
    EXPECT_TRUE(full.common_edge(around[i - 1], around[i]).is_valid());
  EXPECT_EQ(full.vertex_one_ring(VertexHandle(0)).size(), 6u);
  const auto gap = fan.incident_faces(VertexHandle(0));
  ASSERT_EQ(gap.size(), 5u);
  // This holds only if the walk starts at the face next to the gap. Starting in the middle would
  // put the faces on either side of the gap next to each other in the list, and they share no
  // edge.
  for (size_t i = 1; i < gap.size(); i++) EXPECT_TRUE(fan.common_edge(gap[i - 1], gap[i]).is_valid());
}

TEST(TriMeshQueriesTest, ComponentLabelsFollowTheRepresentatives) {
  // Triangle (3, 4, 0) joins under vertex 3, triangle (1, 2, 5) under vertex
  // 1, so the second triangle's component is numbered first.
  Array<Vec3> X;
  // Points on a parabola are never three in a line, so both triangles have a real area.
  for (int i = 0; i < 6; i++) X.append(Vec3(i, i * i, 0));
  TriMesh mesh(Array<Vec3i>{Vec3i(3, 4, 0), Vec3i(1, 2, 5)}, X);
  auto [count, labels] = mesh.vertex_components();
  EXPECT_EQ(count, 2);
  // Labels go by the representative's index, not by the lowest vertex. Representative 1 comes
  // before 3, so vertices 1, 2 and 5 get label 0, and vertex 0 gets label 1 along with 3 and 4.
  EXPECT_EQ(labels, (Array<int>{1, 0, 0, 1, 1, 0}));
  EXPECT_EQ(mesh.face_components(), (Array<int>{1, 0}));

  // A deleted vertex left on its own is a component of its own.
  mesh.add_vertices(Array<Vec3>{Vec3(9, 9, 9)});
  // Deleting only flags the vertex. It keeps its place in the arrays, so the labels still need an
  // entry for it.
  mesh.delete_vertex(VertexHandle(6));
  const auto after = mesh.vertex_components();
  EXPECT_EQ(after.x, 3);
  EXPECT_EQ(after.y, (Array<int>{1, 0, 0, 1, 1, 0, 2}));
}

TEST(TriMeshQueriesTest, TurningFacesInsideOutFlipsVolumeOnly) {
  TriMesh mesh;
  mesh.add_sphere(Vec3(1, 2, 3), 2, 12);
  // Both values have to be read before the faces are reversed, because that call changes the mesh
  // itself.
  const double volume = mesh.volume(), area = mesh.area();
  mesh.reverse_orientation();
  EXPECT_NEAR(mesh.volume(), -volume, 1e-12);
  EXPECT_NEAR(mesh.area(), area, 1e-12);
  EXPECT_FALSE(mesh.has_boundary());
}

TEST(TriMeshQueriesTest, EmptyAndIsolatedMeshesGiveEmptyAnswers) {
  TriMesh empty;
  EXPECT_EQ(empty.area(), 0);
  EXPECT_FALSE(empty.has_boundary());
  EXPECT_EQ(empty.vertex_components().x, 0);
  EXPECT_TRUE(empty.edge_elements().empty());
  EXPECT_TRUE(empty.boundary_loops().empty());
  EXPECT_TRUE(empty.component_meshes().empty());
  EXPECT_TRUE(empty.nested_component_meshes().empty());
  // An index of -1 in the second field means that nothing was found; the same holds for the two
  // closest point searches below.
  EXPECT_EQ(empty.face_tree()->first_intersection(Ray<Vec3>(Vec3(0, 0, 0), Vec3(1, 0, 0))).y, -1);
  EXPECT_EQ(empty.edge_tree()->closest_point(Vec3(0, 0, 0)).y, -1);
  EXPECT_EQ(empty.point_tree()->closest_point(Vec3(0, 0, 0)).y, -1);
  // There are no edges to average over, so the result is not a number rather than zero.
  EXPECT_TRUE(std::isnan(empty.mean_edge_length()));
  EXPECT_THAT(test::raised_assertion([&] { empty.largest_component(); }), ::testing::HasSubstr("n_vertices()"));

  TriMesh lonely;
  lonely.add_vertices(Array<Vec3>{Vec3(0, 0, 0), Vec3(1, 0, 0)});
  // Vertices without faces count as boundary, even though this mesh has no edge at all.
  EXPECT_TRUE(lonely.has_boundary());
  EXPECT_TRUE(lonely.vertex_one_ring(VertexHandle(0)).empty());
  EXPECT_TRUE(lonely.incident_faces(VertexHandle(0)).empty());
  EXPECT_FALSE(lonely.edge_between(VertexHandle(0), VertexHandle(1)).is_valid());
  EXPECT_EQ(lonely.vertex_components().x, 2);
  EXPECT_EQ(lonely.component_meshes().size(), 2u);
  EXPECT_EQ(lonely.nested_component_meshes().size(), 2u);
  // Both components have one vertex, so the size is the same whichever of them is picked.
  EXPECT_EQ(lonely.largest_component()->n_vertices(), 1u);
  EXPECT_EQ(lonely.point_tree()->closest_point(Vec3(0.9, 0, 0)).y, 1);
}

TEST(TriMeshQueriesTest, SelectFacesTakesLiveFacesAndNeedsAPredicate) {
  TriMesh mesh;
  mesh.add_box(Vec3(0, 0, 0), Vec3(1, 1, 1));
  mesh.delete_faces({FaceHandle(0)});
  // Faces 0 and 1 make up the side at x = 0. Every other face has at least one corner at x = 1,
  // which puts its centroid at 1/3 or more, so the limit of 0.1 leaves just face 1 once face 0 is
  // deleted.
  const auto low = mesh.select_faces([&](FaceHandle f) { return mesh.centroid(f).x < 0.1; });
  EXPECT_EQ(low, std::vector<FaceHandle>{FaceHandle(1)});
  // An empty std::function throws when it is called, and the mesh still has live faces to call it
  // for.
  EXPECT_THROW(mesh.select_faces(std::function<bool(FaceHandle)>()), std::bad_function_call);
}

TEST(TriMeshQueriesTest, SoupConstructorMatchesTheTriangleConstructor) {
  const Array<Vec3> X{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
  const Array<Vec3i> tris{Vec3i(0, 2, 1), Vec3i(0, 1, 3)};
  const TriMesh mesh(Tuple<Ref<const TriangleSoup>, Array<Vec3>>(new_<TriangleSoup>(tris), X));
  EXPECT_EQ(mesh.elements(), tris);
  EXPECT_EQ(mesh.X()[3], Vec3(0, 0, 1));
  // The repeated triangle would use each directed edge a second time, which the mesh refuses.
  const Array<Vec3i> bad{Vec3i(0, 1, 2), Vec3i(0, 1, 2)};
  EXPECT_THAT(test::raised_assertion([&] {
                TriMesh(Tuple<Ref<const TriangleSoup>, Array<Vec3>>(new_<TriangleSoup>(bad), X));
              }),
              ::testing::HasSubstr("add_face(VertexHandle(tri.x),VertexHandle(tri.y),VertexHandle(tri.z)).is_valid()"));
  EXPECT_THAT(test::raised_assertion([&] {
                // The slice keeps points 0 to 2, but the second triangle refers to point 3.
                TriMesh(Tuple<Ref<const TriangleSoup>, Array<Vec3>>(new_<TriangleSoup>(tris), X.slice(0, 3)));
              }),
              ::testing::HasSubstr("scalar_view(tris).max()<X.size()"));
}

}  // namespace
}  // namespace geode
