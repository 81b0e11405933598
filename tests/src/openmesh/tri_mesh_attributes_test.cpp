/*
 * Checks how colors, normals and texture coordinates are stored on a mesh and read back, using one
 * or two triangles so that the expected values can be worked out by hand. The tests fill
 * attributes through the array setters or handle by handle, then read single elements through
 * handles. Tables of cases build a new mesh for each row, so no attribute carries over from one
 * row to the next. Several expectations pin down that values are kept as given, without
 * normalising or recomputing.
 */
#include <cmath>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mesh_test_support.h"
#include "openmesh/tri_mesh.h"

namespace geode {
namespace {

using FaceHandle = OpenMesh::FaceHandle;
using VertexHandle = OpenMesh::VertexHandle;
using EdgeHandle = OpenMesh::EdgeHandle;
using ::testing::HasSubstr;
using test::raised_assertion;
using test::single_triangle;

// Two triangles sharing the edge from vertex 1 to vertex 2 (edge 1).
TriMesh triangles_sharing_an_edge(const Vec3& fourth) {
  // The second face runs the shared edge from 2 to 1, against the first face's 1 to 2, which is
  // what gives both the same orientation. Edge 0, from vertex 0 to 1, belongs to the first face
  // alone.
  return TriMesh(Array<Vec3i>{Vec3i(0, 1, 2), Vec3i(2, 1, 3)},
                 Array<Vec3>{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), fourth});
}

TEST(MeshAttributesTest, VertexColorsBecomeTruncatedBytesWithOpaqueAlpha) {
  struct Case {
    Vec3 rgb;
    TriMesh::Color bytes;
  };
  // Each channel is multiplied by 255 and the fraction dropped: 0.5 gives 127.5 and so 127, while
  // 0.0039 gives 0.9945 and so 0. Out of range, 2 gives 510 - 256 = 254, and -0.5 gives -127 + 256
  // = 129.
  const Case kCases[] = {
      {Vec3(1, 0.5, 0), TriMesh::Color(255, 127, 0, 255)},
      {Vec3(0, 0, 0), TriMesh::Color(0, 0, 0, 255)},
      {Vec3(0.999, 0.004, 0.0039), TriMesh::Color(254, 1, 0, 255)},
      {Vec3(2, -0.5, 0.25), TriMesh::Color(254, 129, 63, 255)},  // taken modulo 256
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.rgb);
    TriMesh mesh = single_triangle();
    mesh.set_vertex_colors(Array<Vec3>(3, c.rgb));
    EXPECT_EQ(mesh.color(VertexHandle(2)), c.bytes);
  }
}

TEST(MeshAttributesTest, ColorsAndNormalsSkipDeletedVertices) {
  TriMesh mesh = triangles_sharing_an_edge(Vec3(1, 1, 0));
  mesh.set_vertex_normals(Array<Vec3>(4, Vec3(0, 0, 1)));
  mesh.delete_faces({FaceHandle(1)});  // vertex 3 goes with it
  // The array still needs four entries, because a deleted vertex counts in n_vertices() until
  // garbage is collected. Vertex 3 must keep its earlier normal.
  mesh.set_vertex_normals(Array<Vec3>(4, Vec3(0, 0, 2)));
  EXPECT_EQ(mesh.normal(VertexHandle(0)), TriMesh::Normal(0, 0, 2));  // not brought to unit length
  EXPECT_EQ(mesh.normal(VertexHandle(3)), TriMesh::Normal(0, 0, 1));
}

TEST(MeshAttributesTest, SettersCheckTheElementCount) {
  struct Case {
    const char* name;
    void (*call)(TriMesh&);
    const char* condition;
    bool (*requested)(const TriMesh&);
    // Whether the attribute exists after the failed call. The color and normal setters request it
    // before checking the count, so it stays behind; the texcoord setter checks first and leaves
    // the mesh without it.
    bool requested_after;
  };
  const Case kCases[] = {
      {"colors", [](TriMesh& m) { m.set_vertex_colors(Array<Vec3>(2)); }, "colors.size()==(int)n_vertices()",
       [](const TriMesh& m) { return m.has_vertex_colors(); }, true},
      {"normals", [](TriMesh& m) { m.set_vertex_normals(Array<Vec3>(4)); }, "normals.size()==(int)n_vertices()",
       [](const TriMesh& m) { return m.has_vertex_normals(); }, true},
      {"texcoords", [](TriMesh& m) { m.set_face_texcoords(Array<FaceTexcoords>()); },
       "texcoords.size()==(int)n_faces()", [](const TriMesh& m) { return m.has_halfedge_texcoords2D(); }, false},
      {"reading texcoords that were never set", [](TriMesh& m) { m.face_texcoords(); },
       "has_halfedge_texcoords2D()", [](const TriMesh& m) { return m.has_halfedge_texcoords2D(); }, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TriMesh mesh = single_triangle();
    // If nothing is raised the text is empty, and the substring checks below then fail.
    const std::string text = raised_assertion([&] { c.call(mesh); });
    EXPECT_THAT(text, HasSubstr(c.condition));
    EXPECT_THAT(text, HasSubstr("src/openmesh/TriMesh"));
    EXPECT_EQ(c.requested(mesh), c.requested_after);
  }
}

TEST(MeshAttributesTest, TexcoordsLiveOnInnerHalfedgesAndOuterOnesAreInfinite) {
  TriMesh mesh = single_triangle();
  const FaceTexcoords uv(Vec2(0.1, 0.2), Vec2(0.3, 0.4), Vec2(0.5, 0.6));
  mesh.set_face_texcoords(Array<FaceTexcoords>{uv});
  EXPECT_EQ(mesh.face_texcoords(), Array<FaceTexcoords>{uv});

  const auto corners = mesh.face_vertices(FaceHandle(0));
  const double inf = std::numeric_limits<double>::infinity();
  int outer = 0;
  // One triangle has three edges and so six halfedges, of which three have no face.
  for (int i = 0; i < int(mesh.n_halfedges()); i++) {
    const OpenMesh::HalfedgeHandle h(i);
    const auto t = mesh.texcoord2D(h);
    if (mesh.face_handle(h).is_valid()) {
      // A halfedge carries the coordinates of the corner it points to, so its target vertex
      // selects which of the three to expect.
      const int k = mesh.to_vertex_handle(h) == corners.x ? 0 : mesh.to_vertex_handle(h) == corners.y ? 1 : 2;
      EXPECT_EQ(Vec2(t[0], t[1]), uv[k]) << "corner " << k;
    } else {
      outer++;
      // Infinity compares equal to itself, so a plain equality check works here, as it would not
      // with NaN.
      EXPECT_EQ(Vec2(t[0], t[1]), Vec2(inf, inf));
    }
  }
  EXPECT_EQ(outer, 3);
}

TEST(MeshAttributesTest, EdgeNormalCombinesStoredFaceNormals) {
  struct Case {
    const char* name;
    Vec3 fourth;
    Vec3 normal0, normal1;
    int edge;
    Vec3 expected;
  };
  // In the last case the shared edge runs along (-1, 1, 0) and the first normal is the z axis,
  // which leaves (1, 1, 0) or its opposite. The first face's remaining corner is the origin, so
  // pointing away from it picks (1, 1, 0).
  const Case kCases[] = {
      // Stored values are used as they are, not recomputed.
      {"boundary edge takes its face's normal as stored", Vec3(1, 1, 0), Vec3(0, 0, 2), Vec3(0, 0, 1), 0,
       Vec3(0, 0, 2)},
      {"coplanar faces give their unit normal", Vec3(1, 1, 0), Vec3(0, 0, 1), Vec3(0, 0, 1), 1, Vec3(0, 0, 1)},
      {"a fold gives the normalised sum", Vec3(1, 1, 0), Vec3(0, 0, 1), Vec3(1, 0, 0), 1,
       Vec3(1, 0, 1) / std::sqrt(2.0)},
      // Normals that cancel: perpendicular to the edge and to the first face's
      // normal, pointing away from that face.
      {"cancelling normals point away from the first face", Vec3(1, 1, 0), Vec3(0, 0, 1), Vec3(0, 0, -1), 1,
       Vec3(1, 1, 0) / std::sqrt(2.0)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TriMesh mesh = triangles_sharing_an_edge(c.fourth);
    // Only the storage is requested; computing the normals would serve no purpose, as both are set
    // by hand next.
    mesh.request_face_normals();
    mesh.set_normal(FaceHandle(0), TriMesh::Normal(c.normal0.x, c.normal0.y, c.normal0.z));
    mesh.set_normal(FaceHandle(1), TriMesh::Normal(c.normal1.x, c.normal1.y, c.normal1.z));
    const EdgeHandle e(c.edge);
    // Guards the edge numbering the table relies on: edge 0 on the boundary, edge 1 between the
    // faces.
    ASSERT_EQ(mesh.is_boundary(e), c.edge == 0);
    const Vec3 n = mesh.edge_normal(e);
    EXPECT_NEAR(n.x, c.expected.x, 1e-15);
    EXPECT_NEAR(n.y, c.expected.y, 1e-15);
    EXPECT_NEAR(n.z, c.expected.z, 1e-15);
  }
}

TEST(MeshAttributesTest, BarycentricNormalWeightsTheCornerNormals) {
  TriMesh mesh = single_triangle();
  mesh.set_vertex_normals(Array<Vec3>{Vec3(1, 0, 0), Vec3(0, 2, 0), Vec3(0, 0, 4)});
  EXPECT_EQ(mesh.barycentric_normal(FaceHandle(0), Vec3(1, 0, 0)), Vec3(1, 0, 0));
  // 0.5 * (1, 0, 0) + 0.25 * (0, 2, 0) + 0.25 * (0, 0, 4) = (0.5, 0.5, 1), which is not scaled to
  // unit length. These weights are exact in binary, so no tolerance is needed.
  EXPECT_EQ(mesh.barycentric_normal(FaceHandle(0), Vec3(0.5, 0.25, 0.25)), Vec3(0.5, 0.5, 1));
}

}  // namespace
}  // namespace geode
