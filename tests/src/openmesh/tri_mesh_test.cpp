/*
 * Checks how a mesh is built, copied, merged, moved and cleaned up. Most tests start from a
 * generated box, sphere, cylinder or fan, apply one operation, then read positions and faces back
 * by index, so the numbering of new vertices and faces is itself part of what is tested. Deletion
 * only flags elements, and several tests depend on flagged ones still being counted until garbage
 * is collected. Refused faces show up in two ways: as raised assertions whose condition text is
 * compared, or as invalid handles with a warning on stderr.
 */
#include "openmesh/tri_mesh.h"

#include <cmath>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mesh_test_support.h"

namespace geode {
namespace {

using test::face_normal;
using test::raised_assertion;
using FaceHandle = OpenMesh::FaceHandle;
using VertexHandle = OpenMesh::VertexHandle;
using ::testing::HasSubstr;

// An empty box runs from plus this value to minus this value, so its minimum lies above its
// maximum.
const double kMax = std::numeric_limits<double>::max();

// Each component is compared on its own, and both full vectors are printed so that a failure in
// one component shows the whole point.
void expect_near(const Vec3& actual, const Vec3& expected, double tolerance = 1e-12) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << actual << " vs " << expected;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << actual << " vs " << expected;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << actual << " vs " << expected;
}

// One edge with a face on a single side is enough to make the mesh open. A mesh without edges
// passes as closed, so callers check the face count as well.
bool is_closed(const TriMesh& mesh) {
  for (int e = 0; e < int(mesh.n_edges()); e++)
    if (mesh.is_boundary(OpenMesh::EdgeHandle(e))) return false;
  return true;
}

// Every face of a closed mesh around c faces away from c.
void expect_faces_point_away_from(const TriMesh& mesh, const Vec3& c) {
  for (int f = 0; f < int(mesh.n_faces()); f++) {
    const auto v = mesh.face_vertices(FaceHandle(f));
    const Vec3 centroid = (mesh.X()[v.x.idx()] + mesh.X()[v.y.idx()] + mesh.X()[v.z.idx()]) / 3.0;
    // The vector from c to the centroid points outward when c lies inside a convex shape, so a
    // face wound the wrong way gives a negative product.
    EXPECT_GT(dot(face_normal(mesh, f), centroid - c), 0) << "face " << f;
  }
}

TEST(TriMeshTest, EmptyMeshHasEmptyBoxNoElementsAndNullPositionView) {
  const TriMesh mesh;
  const Box<Vec3> box = mesh.bounding_box();
  EXPECT_EQ(box.min, Vec3(kMax, kMax, kMax));
  EXPECT_EQ(box.max, Vec3(-kMax, -kMax, -kMax));
  EXPECT_EQ(mesh.elements().size(), 0);
  EXPECT_EQ(mesh.X().size(), 0);
  EXPECT_EQ(mesh.X().data(), nullptr);
  // The status attributes exist from construction on, so elements can be flagged as deleted
  // without a separate request.
  EXPECT_TRUE(mesh.has_vertex_status() && mesh.has_halfedge_status() && mesh.has_edge_status() &&
              mesh.has_face_status());
}

TEST(TriMeshTest, BoxOfOneVertexIsThatVertex) {
  TriMesh mesh;
  mesh.add_vertices(Array<Vec3>{Vec3(1, -2, 3)});
  EXPECT_EQ(mesh.bounding_box(), Box<Vec3>(Vec3(1, -2, 3), Vec3(1, -2, 3)));
}

TEST(TriMeshTest, BoundingBoxCountsDeletedVerticesAndListedFacesOnly) {
  TriMesh mesh;
  mesh.add_box(Vec3(0, 0, 0), Vec3(1, 1, 1));
  mesh.add_box(Vec3(5, 5, 5), Vec3(6, 7, 8));
  std::vector<FaceHandle> second_box;
  // Each box adds 12 faces, so the second one owns handles 12 to 23.
  for (int f = 12; f < 24; f++) second_box.push_back(FaceHandle(f));
  mesh.delete_faces(second_box);
  // The vertices of the deleted box are still stored, so they still stretch the bounds to (6, 7,
  // 8).
  EXPECT_EQ(mesh.bounding_box(), Box<Vec3>(Vec3(0, 0, 0), Vec3(6, 7, 8)));
  // Face 0 lies in the side x = 0, so the bounds have no thickness along x.
  EXPECT_EQ(mesh.bounding_box({FaceHandle(0)}), Box<Vec3>(Vec3(0, 0, 0), Vec3(0, 1, 1)));
  // An empty list means no faces, not the whole mesh, so the result is the empty box although
  // vertices exist.
  EXPECT_EQ(mesh.bounding_box(std::vector<FaceHandle>()), Box<Vec3>::empty_box());
}

TEST(TriMeshTest, BoxHasNumberedCornersOutwardFacesAndVolume) {
  TriMesh mesh;
  mesh.add_box(Vec3(0, 0, 0), Vec3(1, 2, 3));
  ASSERT_EQ(mesh.n_vertices(), 8u);
  ASSERT_EQ(mesh.n_faces(), 12u);
  // The corner number in binary picks the maximum for x, y and z in that order: 5 is 101, so x and
  // z are at their maximum and y at its minimum.
  EXPECT_EQ(mesh.X()[5], Vec3(1, 0, 3));
  EXPECT_EQ(mesh.elements()[0], Vec3i(0, 1, 2));
  // Corners 0, 1 and 2 are the origin, (0, 0, 3) and (0, 2, 0). The cross product of the two sides
  // is (-6, 0, 0), which points out of the box.
  expect_near(face_normal(mesh, 0), Vec3(-1, 0, 0));
  EXPECT_DOUBLE_EQ(mesh.volume(), 6);
  EXPECT_TRUE(is_closed(mesh));
  expect_faces_point_away_from(mesh, Vec3(0.5, 1, 1.5));
}

TEST(TriMeshTest, BoxAddedToFilledMeshNumbersItsCornersAfterExistingVertices) {
  TriMesh mesh;
  mesh.add_vertices(Array<Vec3>(4, Vec3(9, 9, 9)));
  mesh.add_box(Vec3(0, 0, 0), Vec3(1, 1, 1));
  ASSERT_EQ(mesh.n_vertices(), 12u);
  ASSERT_EQ(mesh.n_faces(), 12u);
  // The four loose vertices hold numbers 0 to 3, so the box face (0, 1, 2) is shifted by four.
  EXPECT_EQ(mesh.elements()[0], Vec3i(4, 5, 6));
  for (const Vec3i& face : mesh.elements()) EXPECT_GE(face.min(), 4);
  EXPECT_DOUBLE_EQ(mesh.volume(), 1);
}

TEST(TriMeshTest, PrimitivesHaveTheirVertexAndFaceCounts) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*build)(TriMesh&);
    int vertices, faces;
    bool closed;
  };
  // A cylinder with d divisions has 2d ring vertices and 2d side faces; caps add 2 centres and
  // another 2d faces, so 360 gives 722 and 1440. A sphere with n of 3 or more has n - 1 rings of n
  // vertices plus 2 poles, and 2n(n - 1) faces, so n = 4 gives 14 and 24.
  const Case kCases[] = {
      {"cylinder 360 with caps",
       [](TriMesh& m) { m.add_cylinder(Vec3(0, 0, 0), Vec3(0, 0, 2), 1, 0.5, 360, true); }, 722, 1440, true},
      {"cylinder 360 without caps",
       [](TriMesh& m) { m.add_cylinder(Vec3(0, 0, 0), Vec3(0, 0, 2), 1, 1, 360, false); }, 720, 720, false},
      {"cylinder without divisions keeps its centres",
       [](TriMesh& m) { m.add_cylinder(Vec3(0, 0, 0), Vec3(0, 0, 2), 1, 1, 0, true); }, 2, 0, false},
      {"sphere n = 0 is the poles", [](TriMesh& m) { m.add_sphere(Vec3(0, 0, 0), 1, 0); }, 2, 0, false},
      {"sphere n = 1 does not crash", [](TriMesh& m) { m.add_sphere(Vec3(0, 0, 0), 1, 1); }, 3, 0, false},
      {"sphere n = 3", [](TriMesh& m) { m.add_sphere(Vec3(0, 0, 0), 1, 3); }, 8, 12, true},
      {"sphere n = 4", [](TriMesh& m) { m.add_sphere(Vec3(1, 2, 3), 2, 4); }, 14, 24, true},
      {"sphere n = 16", [](TriMesh& m) { m.add_sphere(Vec3(0, 0, 0), 1, 16); }, 2 + 15 * 16, 2 * 16 * 15, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TriMesh mesh;
    c.build(mesh);
    EXPECT_EQ(int(mesh.n_vertices()), c.vertices);
    EXPECT_EQ(int(mesh.n_faces()), c.faces);
    // The flag only switches on the extra checks; a row marked false is tested for its counts
    // alone.
    if (c.closed) {
      EXPECT_TRUE(is_closed(mesh));
      EXPECT_GT(mesh.volume(), 0);  // outward faces
    }
  }
}

TEST(TriMeshTest, CylinderAlongZStartsAtMinusXAndTurnsTowardMinusY) {
  TriMesh mesh;
  mesh.add_cylinder(Vec3(0, 0, 0), Vec3(0, 0, 4), 2, 1, 360, true);
  const auto X = mesh.X();
  // The two rings are interleaved: even numbers lie on the start ring with radius 2, odd numbers
  // on the end ring with radius 1.
  expect_near(X[0], Vec3(-2, 0, 0));
  expect_near(X[1], Vec3(-1, 0, 4));
  // Number 180 is step 90 of 360 on the start ring, a quarter turn from the first vertex.
  expect_near(X[180], Vec3(0, -2, 0), 1e-10);
  expect_near(X[181], Vec3(0, -1, 4), 1e-10);
  // The cap centres come after the 2 * 360 ring vertices.
  EXPECT_EQ(X[720], Vec3(0, 0, 0));
  EXPECT_EQ(X[721], Vec3(0, 0, 4));
  expect_faces_point_away_from(mesh, Vec3(0, 0, 2));
}

TEST(TriMeshTest, CylinderOfZeroLengthRunsAlongX) {
  TriMesh mesh;
  mesh.add_cylinder(Vec3(1, 1, 1), Vec3(1, 1, 1), 1, 1, 4, false);
  // Equal end points give no direction, so the x axis is used. Both rings then fall into the plane
  // x = 1.
  for (int i = 0; i < 8; i++) EXPECT_DOUBLE_EQ(mesh.X()[i].x, 1);  // rings in the y-z plane
}

TEST(TriMeshTest, SphereRingsAreEvenlySpacedAlongX) {
  struct Case {
    int n;
    std::vector<double> ring_x;
  };
  // The n - 1 rings divide the diameter from -1 to 1 into n equal steps. For n = 3 the step is
  // 2/3, which puts rings at -1/3 and 1/3.
  const Case kCases[] = {{4, {-0.5, 0, 0.5}}, {3, {-1.0 / 3, 1.0 / 3}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.n);
    TriMesh mesh;
    mesh.add_sphere(Vec3(0, 0, 0), 1, c.n);
    const auto X = mesh.X();
    EXPECT_EQ(X[0], Vec3(-1, 0, 0));
    EXPECT_EQ(X.back(), Vec3(1, 0, 0));
    for (int m = 0; m < int(c.ring_x.size()); m++)
      for (int j = 0; j < c.n; j++) {
        // Vertex 0 is the pole at minus x, followed by the rings in order and the other pole last.
        // For n = 4 the last ring vertex is 1 + 2 * 4 + 3 = 12, and the pole is 13.
        const Vec3 p = X[1 + m * c.n + j];
        EXPECT_NEAR(p.x, c.ring_x[m], 1e-15);
        EXPECT_NEAR(p.sqr_magnitude(), 1, 1e-12);
      }
  }
}

TEST(TriMeshTest, FanMakesOneFacePerRingStepAndReportsRefusedFaces) {
  struct Case {
    bool closed;
    bool reuse_edge;  // an existing face already uses the directed edge centre -> ring[2]
    // One entry for each ring step. A refused face keeps its slot as an invalid handle, so later
    // entries still line up with their steps.
    std::vector<bool> valid;
  };
  const Case kCases[] = {
      {true, false, {true, true, true, true, true}},
      {false, false, {true, true, true, true}},
      {true, true, {true, true, false, true, true}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "closed " << c.closed << " reuse " << c.reuse_edge);
    TriMesh mesh;
    std::vector<VertexHandle> ring;
    for (int j = 0; j < 5; j++)
      ring.push_back(mesh.add_vertex(TriMesh::Point(std::cos(j * 1.2566), std::sin(j * 1.2566), 0)));
    const VertexHandle centre = mesh.add_vertex(TriMesh::Point(0, 0, 0));
    // The centre is vertex 5, so this is exactly the triangle that step 2 of the fan wants to add.
    // Its directed edges are taken, while the neighbouring steps use other ones and still succeed.
    if (c.reuse_edge) mesh.add_faces(Array<Vec3i>{Vec3i(5, 2, 3)});
    // The capture has to start before the fan is added, because the warning is written during that
    // call.
    testing::internal::CaptureStderr();
    const std::vector<FaceHandle> faces = mesh.add_fan(ring, centre, c.closed);
    const std::string warnings = testing::internal::GetCapturedStderr();
    ASSERT_EQ(faces.size(), c.valid.size());
    for (size_t i = 0; i < faces.size(); i++) EXPECT_EQ(faces[i].is_valid(), c.valid[i]) << i;
    if (c.reuse_edge)
      EXPECT_THAT(warnings, HasSubstr("WARNING: tried inserting a non-manifold face: 5, 2, 3\n"));
    else
      EXPECT_EQ(warnings, "");
    // When a face was added beforehand it holds index 0, and the fan starts at index 1.
    EXPECT_EQ(mesh.elements()[c.reuse_edge ? 1 : 0], Vec3i(5, 0, 1));
  }
}

TEST(TriMeshTest, FanOverAnUnknownVertexIsRefusedNotFatal) {
  TriMesh mesh;
  mesh.add_vertices(Array<Vec3>{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)});
  testing::internal::CaptureStderr();
  // Only vertices 0 to 2 exist. Both steps of the open fan, (0, 1, 7) and (0, 7, 2), touch the
  // unknown vertex 7, so both are refused.
  const auto faces = mesh.add_fan({VertexHandle(1), VertexHandle(7), VertexHandle(2)}, VertexHandle(0), false);
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              HasSubstr("WARNING: tried inserting a non-manifold face: 0, 1, 7\n"));
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_FALSE(faces[0].is_valid());
  EXPECT_FALSE(faces[1].is_valid());
  EXPECT_EQ(mesh.n_faces(), 0u);
}

TEST(TriMeshTest, TriangleConstructorRejectsBadInputWithItsConditionText) {
  const Array<Vec3> X{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)};
  struct Case {
    const char* name;
    Array<Vec3i> tris;
    const char* condition;
  };
  // Index errors trip the check on the whole array, while bad topology trips the check on adding a
  // single face. The expected strings are the source text of those conditions, so rewording a
  // condition means updating them here.
  const Case kCases[] = {
      {"index equal to the point count", {Vec3i(0, 1, 3)}, "scalar_view(tris).max()<X.size()"},
      {"negative index", {Vec3i(0, -1, 2)}, "scalar_view(tris).max()<X.size()"},
      {"same directed edge twice", {Vec3i(0, 1, 2), Vec3i(0, 1, 2)},
       "add_face(VertexHandle(tri.x),VertexHandle(tri.y),VertexHandle(tri.z)).is_valid()"},
      {"repeated corner", {Vec3i(0, 0, 1)},
       "add_face(VertexHandle(tri.x),VertexHandle(tri.y),VertexHandle(tri.z)).is_valid()"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string text = raised_assertion([&] { TriMesh mesh(c.tris, X); });
    EXPECT_THAT(text, HasSubstr(c.condition));
    EXPECT_THAT(text, HasSubstr("src/openmesh/TriMesh"));
  }
  const TriMesh good(Array<Vec3i>{Vec3i(0, 1, 2)}, X);
  EXPECT_EQ(good.elements(), Array<Vec3i>{Vec3i(0, 1, 2)});
  EXPECT_EQ(good.X()[2], Vec3(0, 1, 0));
}

TEST(TriMeshTest, AddFacesChecksEveryIndexFirstAndDropsRefusedFaces) {
  TriMesh mesh;
  mesh.add_faces(Array<Vec3i>());  // nothing to do, even without vertices
  mesh.add_vertices(Array<Vec3>{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(1, 1, 0)});

  // Index 4 is out of range for four vertices. The check covers the whole list before anything is
  // added, so the valid first triangle must not appear either.
  const std::string text = raised_assertion([&] { mesh.add_faces(Array<Vec3i>{Vec3i(0, 1, 2), Vec3i(1, 3, 4)}); });
  EXPECT_THAT(text, HasSubstr("!faces.size() || scalar_view(faces).max()<(int)n_vertices()"));
  EXPECT_EQ(mesh.n_faces(), 0u);

  // Unlike the constructor, this call raises nothing for refused faces. The duplicate and the
  // triangle with a repeated corner are dropped, and the last one fits because it runs along the
  // shared edge from 2 to 1, against the first triangle's direction.
  mesh.add_faces(Array<Vec3i>{Vec3i(0, 1, 2), Vec3i(0, 1, 2), Vec3i(1, 1, 3), Vec3i(1, 3, 2)});
  EXPECT_EQ(mesh.elements(), (Array<Vec3i>{Vec3i(0, 1, 2), Vec3i(1, 3, 2)}));
}

TEST(TriMeshTest, MergeNumbersTheLastMeshFirst) {
  // The x offset marks where a triangle came from, so the merged positions reveal the order of the
  // inputs.
  const auto triangle = [](double x) {
    const Ref<TriMesh> mesh = new_<TriMesh>();
    mesh->add_vertices(Array<Vec3>{Vec3(x, 0, 0), Vec3(x + 1, 0, 0), Vec3(x, 1, 0)});
    mesh->add_faces(Array<Vec3i>{Vec3i(0, 1, 2)});
    return mesh;
  };
  const Ref<TriMesh> a = triangle(10), b = triangle(20), c = triangle(30);
  const Ref<TriMesh> merged = TriMesh::merge({a, b, c});
  ASSERT_EQ(merged->n_vertices(), 9u);
  // The last input, c, comes first, and the remaining ones follow in their given order: x starts
  // at 30, then 10, then 20.
  EXPECT_EQ(merged->X()[0].x, 30);
  EXPECT_EQ(merged->X()[3].x, 10);
  EXPECT_EQ(merged->X()[6].x, 20);
  EXPECT_EQ(merged->elements(), (Array<Vec3i>{Vec3i(0, 1, 2), Vec3i(3, 4, 5), Vec3i(6, 7, 8)}));
  EXPECT_EQ(c->n_vertices(), 3u);  // the inputs are left alone
}

TEST(TriMeshTest, AddMeshCarriesSharedAttributesAndSkipsDeletedFaces) {
  TriMesh other;
  other.add_box(Vec3(0, 0, 0), Vec3(1, 1, 1));
  other.set_vertex_colors(Array<Vec3>(8, Vec3(1, 0, 0)));
  Array<FaceTexcoords> texcoords(12);
  // The face number is stored in the first coordinate, so a texture coordinate that lands on the
  // wrong face is noticed.
  for (int f = 0; f < 12; f++) texcoords[f] = FaceTexcoords(Vec2(f, 0), Vec2(f, 1), Vec2(f, 2));
  other.set_face_texcoords(texcoords);
  // Removing the last face keeps the numbers 0 to 10 the same in source and target, which lets the
  // loop below compare them directly.
  other.delete_faces({FaceHandle(11)});

  TriMesh mesh;
  mesh.add_vertices(Array<Vec3>{Vec3(5, 5, 5)});
  // Attributes come over only when the target already has them, so they are requested before the
  // meshes are joined.
  mesh.request_vertex_colors();
  mesh.request_halfedge_texcoords2D();
  mesh.add_mesh(other);
  ASSERT_EQ(mesh.n_vertices(), 9u);
  ASSERT_EQ(mesh.n_faces(), 11u);
  EXPECT_EQ(mesh.elements()[0], Vec3i(1, 2, 3));
  // Colours are given as fractions and stored as bytes with full alpha, so 1 becomes 255. Vertex 1
  // is the first one of the added box, after the loose vertex 0.
  EXPECT_EQ(mesh.color(VertexHandle(1)), TriMesh::Color(255, 0, 0, 255));
  const Array<FaceTexcoords> carried = mesh.face_texcoords();
  for (int f = 0; f < 11; f++) EXPECT_EQ(carried[f], texcoords[f]) << f;

  TriMesh plain;  // without the attributes: only geometry comes over
  plain.add_mesh(other);
  EXPECT_FALSE(plain.has_vertex_colors());
  EXPECT_FALSE(plain.has_halfedge_texcoords2D());
  EXPECT_EQ(plain.n_faces(), 11u);
}

TEST(TriMeshTest, AddingAMeshToItselfDoublesIt) {
  TriMesh mesh;
  mesh.add_box(Vec3(0, 0, 0), Vec3(1, 1, 1));
  // Source and target are the same object, so the call must add exactly the 12 faces present at
  // the start and not follow its own additions.
  mesh.add_mesh(mesh);
  EXPECT_EQ(mesh.n_vertices(), 16u);
  EXPECT_EQ(mesh.n_faces(), 24u);
  EXPECT_DOUBLE_EQ(mesh.volume(), 2);
}

TEST(TriMeshTest, CopiesAreDeepAndKeepAttributes) {
  TriMesh mesh;
  mesh.add_box(Vec3(0, 0, 0), Vec3(1, 1, 1));
  mesh.set_vertex_normals(Array<Vec3>(8, Vec3(0, 0, 1)));
  const Ref<TriMesh> copy = mesh.copy();
  // Positions and normals of the source change after the copy was taken; storage shared between
  // the two would show up in the checks below.
  mesh.translate(Vec3(1, 0, 0));
  mesh.set_vertex_normals(Array<Vec3>(8, Vec3(1, 0, 0)));
  EXPECT_EQ(copy->X()[0], Vec3(0, 0, 0));
  ASSERT_TRUE(copy->has_vertex_normals());
  EXPECT_EQ(copy->normal(VertexHandle(3)), TriMesh::Normal(0, 0, 1));

  TriMesh assigned;
  // The target starts without vertex normals, so the assignment has to bring the attribute along
  // with its values.
  assigned = *copy;
  EXPECT_EQ(assigned.elements(), copy->elements());
  EXPECT_TRUE(assigned.has_vertex_normals());
}

TEST(TriMeshTest, DeleteFacesFlagsFacesAndIsolatedVerticesWithoutRenumbering) {
  TriMesh mesh;
  mesh.add_vertices(Array<Vec3>{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(1, 1, 0)});
  mesh.add_faces(Array<Vec3i>{Vec3i(0, 1, 2), Vec3i(1, 3, 2)});
  // An invalid handle and a repeated one are both accepted and have no further effect.
  mesh.delete_faces({FaceHandle(), FaceHandle(1), FaceHandle(1)});
  // The count includes flagged faces, so it stays at two and existing handles keep their meaning.
  EXPECT_EQ(mesh.n_faces(), 2u);
  EXPECT_TRUE(mesh.status(FaceHandle(1)).deleted());
  EXPECT_FALSE(mesh.status(FaceHandle(0)).deleted());
  // Vertex 3 belonged only to the deleted face and is flagged with it. Vertex 1 is still used by
  // face 0 and stays.
  EXPECT_TRUE(mesh.status(VertexHandle(3)).deleted());
  EXPECT_FALSE(mesh.status(VertexHandle(1)).deleted());
}

TEST(TriMeshTest, RemoveInfiniteVerticesTakesTheirFacesAndCollectsGarbage) {
  struct Case {
    const char* name;
    Vec3 bad;
    int vertices_left, faces_left;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case kCases[] = {
      {"lone triangle with a NaN corner", Vec3(nan, 0, 0), 0, 0},
      {"lone triangle with an infinite corner", Vec3(0, -inf, 0), 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TriMesh mesh(Array<Vec3i>{Vec3i(0, 1, 2)}, Array<Vec3>{c.bad, Vec3(1, 0, 0), Vec3(0, 1, 0)});
    // The result counts only the vertex that was not finite. The other two lose their only face
    // and are removed as well, which is why none are left.
    EXPECT_EQ(mesh.remove_infinite_vertices(), 1);
    EXPECT_EQ(int(mesh.n_vertices()), c.vertices_left);
    EXPECT_EQ(int(mesh.n_faces()), c.faces_left);
  }

  TriMesh box;
  box.add_box(Vec3(0, 0, 0), Vec3(1, 1, 1));
  box.X()[0] = Vec3(inf, 0, 0);
  EXPECT_EQ(box.remove_infinite_vertices(), 1);
  // The other corners still have faces of their own, so only vertex 0 goes.
  EXPECT_EQ(box.n_vertices(), 7u);
  EXPECT_EQ(box.n_faces(), 12u - 4u);  // vertex 0 has four faces
  // The bounds include vertices that are merely flagged, so a finite minimum requires the bad
  // vertex to be gone from storage.
  EXPECT_TRUE(is_finite(box.bounding_box().min));
}

TEST(TriMeshTest, PositionViewWritesThroughAndSetXChecksItsLength) {
  TriMesh mesh;
  mesh.add_box(Vec3(0, 0, 0), Vec3(1, 1, 1));
  mesh.X()[7] = Vec3(2, 2, 2);
  EXPECT_EQ(mesh.point(VertexHandle(7)), TriMesh::Point(2, 2, 2));
  // The copy owns its values, so the write through the view on the next line must not reach it.
  const Array<Vec3> copy = mesh.X_copy();
  mesh.X()[7] = Vec3(3, 3, 3);
  EXPECT_EQ(copy[7], Vec3(2, 2, 2));

  Array<Vec3> moved = mesh.X_copy();
  moved[0] = Vec3(-1, -1, -1);
  mesh.set_X_python(moved);
  EXPECT_EQ(mesh.X()[0], Vec3(-1, -1, -1));
  // Nine positions for eight vertices no longer match, and the call must raise an assertion.
  moved.append(Vec3());
  EXPECT_THAT(raised_assertion([&] { mesh.set_X_python(moved); }), HasSubstr("new_X.size()==(int)n_vertices()"));
}

TEST(TriMeshTest, MovesActOnEveryVertex) {
  // Quarter turns about z are the quaternion (s, (0, 0, s)) with s = sqrt(1/2).
  struct Case {
    const char* name;
    void (*move)(TriMesh&);
    Vec3 from, to;
  };
  // Scaling follows centre + factor * (point - centre). About (1, 0, 0) with factor 2, the point
  // (0, 1, 0) goes to (1 - 2, 2, 0) = (-1, 2, 0). Per axis about (1, 1, 1), the origin goes to (1
  // - 2, 1 - 3, 1 - 4).
  const Case kCases[] = {
      {"translate", [](TriMesh& m) { m.translate(Vec3(1, 2, 3)); }, Vec3(1, 1, 1), Vec3(2, 3, 4)},
      {"scale keeps the centre fixed", [](TriMesh& m) { m.scale(2.0, Vec3(1, 1, 1)); }, Vec3(1, 1, 1), Vec3(1, 1, 1)},
      {"scale about a centre", [](TriMesh& m) { m.scale(2.0, Vec3(1, 0, 0)); }, Vec3(0, 1, 0), Vec3(-1, 2, 0)},
      {"scale per axis", [](TriMesh& m) { m.scale(Vec3(2, 3, 4), Vec3(1, 1, 1)); }, Vec3(0, 0, 0), Vec3(-1, -2, -3)},
      {"rotate about a centre",
       [](TriMesh& m) {
         const double s = std::sqrt(0.5);
         // Relative to the centre the point is (1, 0, 5). A quarter turn makes it (0, 1, 5), and
         // adding the centre back gives (1, 1, 5).
         m.rotate(Rotation<Vec3>::from_quaternion(Vec4(s, 0, 0, s)), Vec3(1, 0, 0));
       },
       Vec3(2, 0, 5), Vec3(1, 1, 5)},
      {"frame without rotation only translates",
       [](TriMesh& m) { m.transform(Frame<Vec3>(Vec3(1, 2, 3))); }, Vec3(1, 1, 1), Vec3(2, 3, 4)},
      {"frame rotates then translates",
       [](TriMesh& m) {
         const double s = std::sqrt(0.5);
         // The turn takes (1, 0, 0) to (0, 1, 0) before the shift by one along z is added.
         m.transform(Frame<Vec3>(Vec3(0, 0, 1), Rotation<Vec3>::from_quaternion(Vec4(s, 0, 0, s))));
       },
       Vec3(1, 0, 0), Vec3(0, 1, 1)},
      {"matrix divides by the homogeneous coordinate",
       [](TriMesh& m) {
         // The entries are given row by row. The point (1, 2, 3) maps to (2, 4, 3) with a last
         // coordinate of 3 + 1 = 4, and dividing by 4 gives (0.5, 1, 0.75).
         m.transform(Matrix<double, 4, 4>(1, 0, 0, 1,  //
                                          0, 2, 0, 0,  //
                                          0, 0, 1, 0,  //
                                          0, 0, 1, 1));
       },
       Vec3(1, 2, 3), Vec3(0.5, 1, 0.75)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TriMesh mesh;
    mesh.add_vertices(Array<Vec3>{c.from, c.from});
    mesh.delete_vertex(VertexHandle(1));  // deleted vertices move too
    c.move(mesh);
    expect_near(mesh.X()[0], c.to, 1e-14);
    expect_near(mesh.X()[1], c.to, 1e-14);
  }
}

TEST(TriMeshTest, ScaleAndRotateRefreshStoredNormals) {
  TriMesh mesh;
  mesh.add_box(Vec3(0, 0, 0), Vec3(1, 1, 1));
  mesh.request_face_normals();
  // These values are wrong on purpose, so a refresh can be told apart from normals that were left
  // alone.
  mesh.set_vertex_normals(Array<Vec3>(8, Vec3(5, 5, 5)));
  // Scaling by one moves nothing, so any change in the normals comes from the refresh.
  mesh.scale(Vec3(1, 1, 1), Vec3(0, 0, 0));
  EXPECT_EQ(mesh.X()[7], Vec3(1, 1, 1));
  EXPECT_EQ(mesh.normal(FaceHandle(0)), TriMesh::Normal(-1, 0, 0));
  // Vertex 7 has both triangles of the z = max side and one of each other side.
  const auto n7 = mesh.normal(VertexHandle(7));
  // Adding the unit normals of the four triangles gives (1, 1, 2), whose length is sqrt(6).
  expect_near(Vec3(n7[0], n7[1], n7[2]), Vec3(1, 1, 2) / std::sqrt(6.0));

  // The frame transform leaves the normals as they are; rotate refreshes them.
  mesh.transform(Frame<Vec3>(Vec3(0, 0, 0), Rotation<Vec3>::about_z(1)));
  EXPECT_EQ(mesh.normal(FaceHandle(0)), TriMesh::Normal(-1, 0, 0));
  mesh.rotate(Rotation<Vec3>::about_z(1), Vec3(0, 0, 0));
  const auto n0 = mesh.normal(FaceHandle(0));
  // The positions have turned by one radian twice, once by the frame and once by this call. The
  // refresh computes normals from the positions, so the total angle is 2.
  expect_near(Vec3(n0[0], n0[1], n0[2]), Vec3(-std::cos(2.0), -std::sin(2.0), 0), 1e-12);
}

TEST(TriMeshTest, VertexNormalsAreRefreshedEvenWithoutFaceNormals) {
  TriMesh mesh;
  mesh.add_box(Vec3(0, 0, 0), Vec3(1, 1, 1));
  // Zero normals have no length, so the unit length checked below can only come from a refresh.
  mesh.set_vertex_normals(Array<Vec3>(8, Vec3(0, 0, 0)));
  mesh.scale(Vec3(2, 2, 2), Vec3(0, 0, 0));
  // The refresh must not leave a face normal attribute behind that nobody requested.
  EXPECT_FALSE(mesh.has_face_normals());
  const auto n = mesh.normal(VertexHandle(0));
  EXPECT_NEAR(Vec3(n[0], n[1], n[2]).magnitude(), 1, 1e-12);
  // Vertex 0 is the minimum corner of the box, so its outward normal has a negative x.
  EXPECT_LT(n[0], 0);
}

}  // namespace
}  // namespace geode
