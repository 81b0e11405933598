/*
 * Checks the operations that split a mesh, turn it over, outline it or renumber it: connected
 * components, nested shells, silhouettes, orientation reversal, garbage collection and face
 * extraction. The inputs are boxes, spheres and loose triangles whose face counts, areas and
 * volumes are known beforehand. Results are judged by those numbers and, where numbering matters,
 * by comparing handles and links directly. Failure cases catch the assertion and look for the
 * violated condition in its text.
 */
#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mesh_test_support.h"
#include "openmesh/tri_mesh.h"

namespace geode {
namespace {

using FaceHandle = OpenMesh::FaceHandle;
using HalfedgeHandle = OpenMesh::HalfedgeHandle;
using VertexHandle = OpenMesh::VertexHandle;
using ::testing::HasSubstr;
using test::raised_assertion;

// The triangles share no vertex, so they stay two components even with a zero offset. Vertices 0
// to 2 and face 0 belong to the first, 3 to 5 and face 1 to the second.
TriMesh two_separate_triangles(const Vec3& offset) {
  const Array<Vec3> X{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0),
                      offset + Vec3(0, 0, 0), offset + Vec3(1, 0, 0), offset + Vec3(0, 1, 0)};
  return TriMesh(Array<Vec3i>{Vec3i(0, 1, 2), Vec3i(3, 4, 5)}, X);
}

// Twice the signed area of a closed polygon.
double polygon_area(RawArray<const Vec2> polygon) {
  double sum = 0;
  // Shoelace sum, where the modulo joins the last point to the first. The unit square taken
  // counterclockwise sums to 2, which is halved to 1; clockwise gives -1.
  for (int i = 0; i < polygon.size(); i++) sum += cross(polygon[i], polygon[(i + 1) % polygon.size()]);
  return sum / 2;
}

TEST(TriMeshComponentsTest, ComponentMeshesKeepVertexOrderAndSkipDeletedFaces) {
  const auto parts = two_separate_triangles(Vec3(5, 0, 0)).component_meshes();
  ASSERT_EQ(parts.size(), 2u);
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(parts[i]->n_vertices(), 3u);
    EXPECT_EQ(parts[i]->n_faces(), 1u);
    // The second vertex of part i is at x = 5 * i + 1, which checks both the order of the parts
    // and the vertex order inside them.
    EXPECT_EQ(parts[i]->X()[1], Vec3(5 * i + 1, 0, 0));
  }

  // A face deleted and then made again: the deleted copy holds the same
  // directed edges and must not be put back.
  TriMesh box;
  box.add_box(Vec3(0, 0, 0), Vec3(1, 1, 1));
  const auto corners = box.face_vertices(FaceHandle(0));
  box.delete_faces({FaceHandle(0)});
  box.add_faces(Array<Vec3i>{Vec3i(corners.x.idx(), corners.y.idx(), corners.z.idx())});
  const auto pieces = box.component_meshes();
  ASSERT_EQ(pieces.size(), 1u);
  // The box now stores 13 faces with one deleted, and the part must hold just the 12 live ones. A
  // closed surface of volume 1 shows that the replacement filled the hole.
  EXPECT_EQ(pieces[0]->n_faces(), 12u);
  EXPECT_FALSE(pieces[0]->has_boundary());
  EXPECT_NEAR(pieces[0]->volume(), 1, 1e-12);
}

TEST(TriMeshComponentsTest, LargestComponentPrefersTheLowerLabelOnTies) {
  const auto largest = two_separate_triangles(Vec3(5, 0, 0)).largest_component();
  EXPECT_EQ(largest->X()[0], Vec3(0, 0, 0));
  TriMesh mesh = two_separate_triangles(Vec3(5, 0, 0));
  mesh.add_box(Vec3(-3, 0, 0), Vec3(-2, 1, 1));
  // The box was added last, so it can only win by size. Its six unit sides give the area of 6.
  EXPECT_NEAR(mesh.largest_component()->area(), 6, 1e-12);
}

TEST(TriMeshComponentsTest, NestedShellsJoinTheShellAroundThem) {
  const auto inward_sphere = [](TriMesh& mesh, const Vec3& c, double r) {
    TriMesh sphere;
    sphere.add_sphere(c, r, 16);
    // Reversal makes the faces point to the centre, so the sphere acts as the wall of a cavity
    // rather than as a solid.
    sphere.reverse_orientation();
    mesh.add_mesh(sphere);
  };
  struct Case {
    const char* name;
    std::function<void(TriMesh&)> build;
    std::vector<size_t> faces;  // per returned mesh
  };
  // 32 + 448 = 480 triangles for each sphere built with 16. The table's lambdas capture locals by
  // reference, so those have to outlive the loop that calls them.
  const size_t sphere = 2 * 16 + 2 * 16 * 14;
  const Case kCases[] = {
      {"outward sphere around an inward one",
       [&](TriMesh& m) {
         m.add_sphere(Vec3(0, 0, 0), 2, 16);
         inward_sphere(m, Vec3(0.2, 0.1, 0), 1);
       },
       {2 * sphere}},
      {"two outward spheres", [&](TriMesh& m) {
         m.add_sphere(Vec3(0, 0, 0), 1, 16);
         m.add_sphere(Vec3(5, 0, 0), 1, 16);
       },
       {sphere, sphere}},
      {"inward sphere alone", [&](TriMesh& m) { inward_sphere(m, Vec3(0, 0, 0), 1); }, {sphere}},
      {"cavity in the second of two boxes, a sphere beside",
       [&](TriMesh& m) {
         // The cavity joins the large box around it, giving 12 + 480 = 492 faces. The expected
         // order is 492, 480, 12, which differs from the order in which the shapes are added.
         m.add_sphere(Vec3(-5, 0, 0), 1, 16);
         m.add_box(Vec3(0, 0, 0), Vec3(4, 4, 4));
         inward_sphere(m, Vec3(2, 2, 2), 1);
         m.add_box(Vec3(10, 0, 0), Vec3(11, 1, 1));
       },
       {12 + sphere, sphere, 12}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TriMesh mesh;
    c.build(mesh);
    const auto result = mesh.nested_component_meshes();
    ASSERT_EQ(result.size(), c.faces.size());
    for (size_t i = 0; i < result.size(); i++) {
      EXPECT_EQ(result[i]->n_faces(), c.faces[i]);
      // The input never requested normals, so the returned meshes must have gained them in the
      // call.
      EXPECT_TRUE(result[i]->has_face_normals());
      EXPECT_TRUE(result[i]->has_vertex_normals());
    }
  }
}

TEST(TriMeshComponentsTest, SilhouetteOfConvexShapesIsOneContourEach) {
  const Rotation<Vec3> R = Rotation<Vec3>::from_rotated_vector(Vec3(0, 0, 1), normalized(Vec3(0.3, -0.5, 0.8)));
  // The z axis turned by R, which is the direction the outline is seen along. A convex box covers
  // the sum of its side areas, each scaled by the matching component of d: 2 * 3 = 6 for x, 1 * 3
  // = 3 for y and 1 * 2 = 2 for z.
  const Vec3 d = R * Vec3(0, 0, 1);
  struct Case {
    const char* name;
    std::function<void(TriMesh&)> build;
    int contours;
    double area;  // of the outline, 0 to skip
  };
  const Case kCases[] = {
      {"box", [](TriMesh& m) { m.add_box(Vec3(0, 0, 0), Vec3(1, 2, 3)); }, 1,
       6 * std::abs(d.x) + 3 * std::abs(d.y) + 2 * std::abs(d.z)},
      {"sphere", [](TriMesh& m) { m.add_sphere(Vec3(1, 1, 1), 1, 24); }, 1, 0},
      {"two spheres side by side", [](TriMesh& m) {
         m.add_sphere(Vec3(0, 0, 0), 1, 24);
         m.add_sphere(Vec3(10, 0, 0), 1, 24);
       },
       2, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TriMesh mesh;
    c.build(mesh);
    // The silhouette asserts that face normals are present, and requesting them only makes room,
    // so they are also computed here.
    mesh.request_face_normals();
    mesh.update_face_normals();
    const Nested<Vec2> outline = mesh.silhouette(R);
    ASSERT_EQ(outline.size(), c.contours);
    if (c.area) {
      // The absolute value accepts an outline that runs either way round.
      EXPECT_NEAR(std::abs(polygon_area(outline[0])), c.area, 1e-9);
    }
  }
}

TEST(TriMeshComponentsTest, SilhouetteNeedsNormalsAndAClosedMesh) {
  TriMesh box;
  box.add_box(Vec3(0, 0, 0), Vec3(1, 1, 1));
  // The box is closed at this point, so the missing normals are the only condition that can fail.
  EXPECT_THAT(raised_assertion([&] { box.silhouette(Rotation<Vec3>()); }), HasSubstr("has_face_normals()"));
  box.request_face_normals();
  box.update_face_normals();
  // A vertex without any face counts as boundary, although the box itself still has no open edge.
  box.add_vertices(Array<Vec3>{Vec3(5, 5, 5)});
  EXPECT_THAT(raised_assertion([&] { box.silhouette(Rotation<Vec3>()); }), HasSubstr("!has_boundary()"));
  TriMesh open;
  open.add_box(Vec3(0, 0, 0), Vec3(1, 1, 1));
  open.request_face_normals();
  open.update_face_normals();
  // Normals are in place before the face goes, so the hole it leaves is what trips the assertion.
  open.delete_faces({FaceHandle(3)});
  EXPECT_THAT(raised_assertion([&] { open.silhouette(Rotation<Vec3>()); }), HasSubstr("!has_boundary()"));
}

TEST(TriMeshComponentsTest, ReversingTwiceRestoresEveryLink) {
  TriMesh mesh;
  mesh.add_sphere(Vec3(0, 0, 0), 1, 8);
  mesh.add_faces(Array<Vec3i>());
  // An open part too, whose boundary loop must turn with it.
  mesh.add_vertices(Array<Vec3>{Vec3(5, 0, 0), Vec3(6, 0, 0), Vec3(5, 1, 0)});
  const int n = int(mesh.n_vertices());
  mesh.add_faces(Array<Vec3i>{Vec3i(n - 3, n - 2, n - 1)});
  const TriMesh before(mesh);
  // Flattens the connectivity into one list: next, previous and target for each halfedge, then the
  // outgoing halfedge of each vertex. Equal lists mean the same links under the same numbering,
  // which is stricter than having the same shape.
  const auto links = [](const TriMesh& m) {
    std::vector<int> all;
    for (int h = 0; h < int(m.n_halfedges()); h++) {
      const HalfedgeHandle g(h);
      all.insert(all.end(), {m.next_halfedge_handle(g).idx(), m.prev_halfedge_handle(g).idx(),
                             m.to_vertex_handle(g).idx()});
    }
    for (int v = 0; v < int(m.n_vertices()); v++) all.push_back(m.halfedge_handle(VertexHandle(v)).idx());
    return all;
  };
  mesh.reverse_orientation();
  EXPECT_NE(links(mesh), links(before));
  // The sphere is closed, so the single loop of three halfedges comes from the loose triangle.
  EXPECT_EQ(mesh.boundary_loops().size(), 1u);
  EXPECT_EQ(mesh.boundary_loops()[0].size(), 3u);
  mesh.reverse_orientation();
  EXPECT_EQ(links(mesh), links(before));

  // Reversing the open triangle alone turns its boundary loop too.
  const FaceHandle last(int(mesh.n_faces()) - 1);
  const Vec3 normal = mesh.triangle(last).n;
  mesh.reverse_orientation(std::vector<FaceHandle>{last});
  EXPECT_EQ(mesh.triangle(last).n, -normal);
  const auto loops = mesh.boundary_loops();
  ASSERT_EQ(loops.size(), 1u);
  // In a properly linked loop each halfedge ends where its successor starts. Turning the face
  // without relinking the boundary would break this.
  for (const HalfedgeHandle h : loops[0])
    EXPECT_EQ(mesh.from_vertex_handle(mesh.next_halfedge_handle(h)), mesh.to_vertex_handle(h));
  mesh.reverse_orientation(std::vector<FaceHandle>{last});
  EXPECT_EQ(links(mesh), links(before));
  // Face 0 is one triangle of the sphere. Turning it alone would leave it running its edges the
  // same way as its neighbours, so the call has to refuse.
  EXPECT_THAT(raised_assertion([&] { mesh.reverse_orientation(std::vector<FaceHandle>{FaceHandle(0)}); }),
              HasSubstr("whole components"));
}

TEST(TriMeshComponentsTest, GarbageCollectionReportsWhereVerticesWent) {
  TriMesh mesh = two_separate_triangles(Vec3(5, 0, 0));
  const auto same = mesh.collect_garbage();
  EXPECT_EQ(same.size(), 6u);
  // With nothing deleted, all six vertices are still reported, each mapped to itself.
  for (const auto& [from, to] : same) EXPECT_EQ(from, to);
  // A copy is needed because collection moves the positions that X() gives access to.
  const Array<Vec3> before = mesh.X_copy();
  mesh.delete_faces({FaceHandle(0)});
  const auto moved = mesh.collect_garbage();
  EXPECT_EQ(mesh.n_vertices(), 3u);
  ASSERT_EQ(moved.size(), 3u);
  for (const auto& [from, to] : moved) {
    // Vertices 0 to 2 went with their face and are absent from the map. The survivors 3 to 5 take
    // over the three remaining slots, and each must bring its position along.
    EXPECT_GE(from.idx(), 3);
    EXPECT_EQ(mesh.X()[to.idx()], before[from.idx()]);
  }
}

TEST(TriMeshComponentsTest, ExtractedFacesGetVerticesInOrderOfFirstUse) {
  TriMesh box;
  box.add_box(Vec3(0, 0, 0), Vec3(1, 1, 1));
  // The map starts with a leftover entry. The later size of four, one entry for each extracted
  // vertex, shows that it adds nothing to the result.
  TriMesh::VertexMap map{{VertexHandle(7), VertexHandle(7)}};
  const auto two = box.extract_faces({FaceHandle(1), FaceHandle(0)}, map);
  EXPECT_EQ(two->n_faces(), 2u);
  EXPECT_EQ(two->n_vertices(), 4u);
  EXPECT_EQ(map.size(), 4u);
  // Face 1 is listed first, so its first corner gets index 0: numbering follows the order of the
  // list, not that of the face indices.
  EXPECT_EQ(map.at(VertexHandle(2)), VertexHandle(0));  // face 1 is (2, 1, 3)
  const auto rest = box.extract_faces_except({FaceHandle(1), FaceHandle(0)});
  EXPECT_EQ(rest->n_faces(), 10u);
  // All eight corners are still used by other faces. The two removed triangles share an edge, so
  // they leave one hole and not two.
  EXPECT_EQ(rest->n_vertices(), 8u);
  EXPECT_EQ(rest->boundary_loops().size(), 1u);
}

}  // namespace
}  // namespace geode
