// The builder links manifold meshes in bulk and everything else face by face
// with the kernel's add_face; both must give the mesh that add_face alone gives.
#include <gtest/gtest.h>

#include <vector>

#include "mesh_test_support.h"
#include "openmesh/mesh_builder.h"
#include "openmesh/open_mesh_log_silencer.h"

namespace geode::test {
namespace {

using mesh_detail::MeshBuilder;
using VH = TriMesh::VertexHandle;
using HH = TriMesh::HalfedgeHandle;
using FH = TriMesh::FaceHandle;

struct Built {
  TriMesh mesh;
  MeshReadReport report;
};

// The reference: each face through add_face in order, faces with a repeated
// corner dropped, refused faces added last on copies of their corners.
void build_face_by_face(const std::vector<Vec3>& X, const std::vector<Vec3i>& faces, Built& out) {
  for (const Vec3& x : X) out.mesh.add_vertex(OVec<double, 3>(x.x, x.y, x.z));
  std::vector<Vec3i> refused;
  for (const Vec3i& f : faces) {
    if (f.x == f.y || f.y == f.z || f.z == f.x) {
      out.report.dropped_faces++;
    } else if (!out.mesh.add_face(VH(f.x), VH(f.y), VH(f.z)).is_valid()) {
      refused.push_back(f);
    }
  }
  for (const Vec3i& f : refused) {
    VH copies[3];
    for (int k = 0; k < 3; k++) {
      const OVec<double, 3> x = out.mesh.point(VH(f[k]));
      copies[k] = out.mesh.add_vertex(x);
    }
    EXPECT_TRUE(out.mesh.add_face(copies[0], copies[1], copies[2]).is_valid());
  }
  out.report.separated_faces = int(refused.size());
}

void build_with_builder(const std::vector<Vec3>& X, const std::vector<Vec3i>& faces, Built& out) {
  MeshBuilder builder(out.mesh);
  for (const Vec3& x : X) builder.add_vertex(x);
  for (const Vec3i& f : faces) builder.add_triangle(f.x, f.y, f.z);
  builder.finish();
  out.report = builder.report();
}

// Everything the kernel records, element by element.
void expect_same_mesh(const TriMesh& got, const TriMesh& want) {
  ASSERT_EQ(got.n_vertices(), want.n_vertices());
  ASSERT_EQ(got.n_edges(), want.n_edges());
  ASSERT_EQ(got.n_faces(), want.n_faces());
  for (int v = 0; v < int(got.n_vertices()); v++) {
    EXPECT_EQ(got.point(VH(v)), want.point(VH(v))) << "vertex " << v;
    EXPECT_EQ(got.halfedge_handle(VH(v)), want.halfedge_handle(VH(v))) << "vertex " << v;
    EXPECT_EQ(got.status(VH(v)).bits(), 0u) << "vertex " << v;
  }
  for (int i = 0; i < int(got.n_halfedges()); i++) {
    const HH h(i);
    EXPECT_EQ(got.to_vertex_handle(h), want.to_vertex_handle(h)) << "halfedge " << i;
    EXPECT_EQ(got.face_handle(h), want.face_handle(h)) << "halfedge " << i;
    EXPECT_EQ(got.next_halfedge_handle(h), want.next_halfedge_handle(h)) << "halfedge " << i;
    EXPECT_EQ(got.prev_halfedge_handle(h), want.prev_halfedge_handle(h)) << "halfedge " << i;
    EXPECT_EQ(got.status(h).bits(), 0u) << "halfedge " << i;
  }
  for (int e = 0; e < int(got.n_edges()); e++) EXPECT_EQ(got.status(TriMesh::EdgeHandle(e)).bits(), 0u) << e;
  for (int f = 0; f < int(got.n_faces()); f++) {
    EXPECT_EQ(got.halfedge_handle(FH(f)), want.halfedge_handle(FH(f))) << "face " << f;
    EXPECT_EQ(got.status(FH(f)).bits(), 0u) << "face " << f;
  }
}

// A grid of (n - 1) x (n - 1) squares, two faces each, vertex i + n j at (i, j).
std::vector<Vec3> grid_points(int n) {
  std::vector<Vec3> X;
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++) X.push_back(Vec3(i, j, (i * j) % 3));
  return X;
}

std::vector<Vec3i> grid_faces(int n) {
  std::vector<Vec3i> faces;
  for (int j = 0; j + 1 < n; j++)
    for (int i = 0; i + 1 < n; i++) {
      const int a = i + n * j;
      faces.push_back(Vec3i(a, a + 1, a + n + 1));
      faces.push_back(Vec3i(a, a + n + 1, a + n));
    }
  return faces;
}

// The same faces, every third first, so that patches meet late.
std::vector<Vec3i> scattered(const std::vector<Vec3i>& faces) {
  std::vector<Vec3i> out;
  for (int start = 0; start < 3; start++)
    for (size_t i = start; i < faces.size(); i += 3) out.push_back(faces[i]);
  return out;
}

TEST(MeshBuilderTest, BulkLinkingGivesTheMeshAddFaceGives) {
  const std::vector<Vec3> tetra_points = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
  const std::vector<Vec3i> tetra = {Vec3i(0, 2, 1), Vec3i(0, 1, 3), Vec3i(1, 2, 3), Vec3i(0, 3, 2)};
  // Six faces around vertex 0, closed, added in an order that leaves three
  // separate fans before the last faces join them.
  std::vector<Vec3> hexagon = {Vec3(0, 0, 0)};
  for (int k = 0; k < 6; k++) hexagon.push_back(Vec3(std::cos(k * M_PI / 3), std::sin(k * M_PI / 3), 0));
  const std::vector<Vec3i> hexagon_fan = {Vec3i(0, 1, 2), Vec3i(0, 3, 4), Vec3i(0, 5, 6),
                                          Vec3i(0, 2, 3), Vec3i(0, 6, 1), Vec3i(0, 4, 5)};
  std::vector<Vec3> two_tetra_points = tetra_points;
  for (const Vec3& x : tetra_points) two_tetra_points.push_back(Vec3(-x.x, -x.y, -x.z));
  std::vector<Vec3i> two_tetra = tetra;  // the second shares vertex 0 only
  for (const Vec3i& f : tetra) two_tetra.push_back(Vec3i(f.x ? f.x + 4 : 0, f.z ? f.z + 4 : 0, f.y ? f.y + 4 : 0));
  TriMesh torus;
  add_torus(torus, Vec3(0, 0, 0), 3, 1, 24, 12);
  const std::vector<Vec3> torus_points(torus.X().begin(), torus.X().end());
  const Array<Vec3i> torus_elements = torus.elements();
  const std::vector<Vec3i> torus_faces(torus_elements.begin(), torus_elements.end());
  // A tetrahedron below the corner vertex 0 of an open grid: vertex 0 has an
  // open fan and a closed one, so only turning about it tells.
  std::vector<Vec3> grid_tetra_points = grid_points(3);
  for (int k = 1; k < 4; k++) grid_tetra_points.push_back(-tetra_points[size_t(k)]);
  std::vector<Vec3i> grid_tetra = grid_faces(3);
  for (const Vec3i& f : tetra) grid_tetra.push_back(Vec3i(f.x ? f.x + 8 : 0, f.z ? f.z + 8 : 0, f.y ? f.y + 8 : 0));
  // Boundary halfedges far apart in the edge numbering: vertex 0 of a large
  // grid starts one early and, through a face added last, one more late.
  std::vector<Vec3> grid_and_face_points = grid_points(12);
  grid_and_face_points.push_back(Vec3(-1, 0, 0));
  grid_and_face_points.push_back(Vec3(0, -1, 0));
  std::vector<Vec3i> grid_and_face = grid_faces(12);
  grid_and_face.push_back(Vec3i(0, 144, 145));
  const std::vector<Vec3> fin_points = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, -1, 0), Vec3(0, 0, 1)};
  const struct {
    const char* name;
    std::vector<Vec3> X;
    std::vector<Vec3i> faces;
    int dropped, separated;
  } kCases[] = {
      {"closed tetrahedron", tetra_points, tetra, 0, 0},
      {"open grid", grid_points(5), grid_faces(5), 0, 0},
      {"open grid, faces scattered", grid_points(6), scattered(grid_faces(6)), 0, 0},
      {"large open grid, faces scattered", grid_points(20), scattered(grid_faces(20)), 0, 0},
      {"a large open grid and a face touching its corner last", grid_and_face_points, grid_and_face, 0, 0},
      {"closed fan whose parts meet late", hexagon, hexagon_fan, 0, 0},
      {"torus, faces scattered", torus_points, scattered(torus_faces), 0, 0},
      {"open fan whose parts meet late", hexagon, {hexagon_fan[0], hexagon_fan[1], hexagon_fan[3]}, 0, 0},
      {"faces with repeated corners and an unused vertex", grid_points(3),
       {Vec3i(0, 1, 4), Vec3i(1, 1, 2), Vec3i(0, 4, 3), Vec3i(5, 4, 5), Vec3i(7, 7, 7)}, 3, 0},
      {"two fans at one vertex", hexagon, {hexagon_fan[0], hexagon_fan[1]}, 0, 0},
      {"two fans at one vertex, joined by the last face", hexagon,
       {hexagon_fan[0], hexagon_fan[1], hexagon_fan[2], hexagon_fan[4]}, 0, 0},
      {"two tetrahedra sharing a vertex", two_tetra_points, two_tetra, 0, 3},
      {"a tetrahedron touching an open grid at a corner", grid_tetra_points, grid_tetra, 0, 1},
      {"a fin of three faces on an edge", fin_points,
       {Vec3i(0, 1, 2), Vec3i(1, 0, 3), Vec3i(0, 1, 4), Vec3i(2, 1, 4)}, 0, 1},
      {"a face turned against its neighbour", grid_points(3),
       {Vec3i(0, 1, 4), Vec3i(0, 4, 3), Vec3i(1, 4, 2), Vec3i(4, 5, 2)}, 0, 1},
  };
  OpenMeshLogSilencer silencer(true, true, true);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Built want, got;
    build_face_by_face(c.X, c.faces, want);
    build_with_builder(c.X, c.faces, got);
    expect_same_mesh(got.mesh, want.mesh);
    EXPECT_EQ(want.report.dropped_faces, c.dropped);
    EXPECT_EQ(want.report.separated_faces, c.separated);
    EXPECT_EQ(got.report.dropped_faces, want.report.dropped_faces);
    EXPECT_EQ(got.report.separated_faces, want.report.separated_faces);
    EXPECT_EQ(got.report.warning(), want.report.warning());
  }
}

}  // namespace
}  // namespace geode::test
