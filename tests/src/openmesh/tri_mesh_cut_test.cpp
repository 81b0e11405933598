/*
 * Checks cutting a TriMesh by a plane, which keeps the part on the side the normal points to, and
 * mirroring, which joins the kept part to its reflection. Triangles, a box and spheres of known
 * size go in, and counts, areas, volumes and open boundaries of the result are compared. A cut may
 * leave faces and vertices that are only marked deleted, so the counting helpers go by status and
 * not by array size. Where admesh is installed, it gives a second opinion on the mirrored solids.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "mesh_test_support.h"
#include "openmesh/tri_mesh.h"

namespace geode {
namespace {

using FaceHandle = OpenMesh::FaceHandle;
using VertexHandle = OpenMesh::VertexHandle;

// The normal is +z and the point is the origin, so a vertex's signed distance to this plane is
// simply its z.
const Plane<double> kUp(Vec3(0, 0, 1), Vec3(0, 0, 0));

int live_face_count(const TriMesh& mesh) {
  int count = 0;
  for (int f = 0; f < int(mesh.n_faces()); f++) count += !mesh.status(FaceHandle(f)).deleted();
  return count;
}

int live_vertices(const TriMesh& mesh) {
  int count = 0;
  for (int v = 0; v < int(mesh.n_vertices()); v++) count += !mesh.status(VertexHandle(v)).deleted();
  return count;
}

// Every live vertex on or above the plane, and how many lie on it.
int vertices_on_plane(const TriMesh& mesh, const Plane<double>& plane) {
  int on = 0;
  for (int v = 0; v < int(mesh.n_vertices()); v++) {
    if (mesh.status(VertexHandle(v)).deleted()) continue;
    const double d = plane.phi(mesh.X()[v]);
    EXPECT_GE(d, 0) << "vertex " << v;
    // The comparison with 0 is exact, which works because an edge from z = -1 to z = 1 crosses the
    // plane without rounding.
    on += d == 0;
  }
  return on;
}

TEST(TriMeshCutTest, TrianglesAcrossThePlaneKeepTheirUpperPart) {
  struct Case {
    const char* name;
    Array<Vec3> corners;
    int faces, on_plane;
    double area;
  };
  // All corners have y = 0, so areas can be read off in x and z. In the first case the whole
  // triangle has area 2 and is cut at half height, leaving a tip of width 1 and height 1, area
  // 0.5. Turned over, the same cut leaves 2 - 0.5 = 1.5, a quadrilateral that needs two faces.
  const Case kCases[] = {
      {"one corner above", {Vec3(0, 0, -1), Vec3(2, 0, -1), Vec3(0, 0, 1)}, 1, 2, 0.5},
      {"two corners above", {Vec3(0, 0, 1), Vec3(2, 0, 1), Vec3(0, 0, -1)}, 2, 2, 1.5},
      {"all above", {Vec3(0, 0, 1), Vec3(2, 0, 1), Vec3(0, 0, 2)}, 1, 0, 1},
      {"all below", {Vec3(0, 0, -1), Vec3(2, 0, -1), Vec3(0, 0, -2)}, 0, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TriMesh mesh(Array<Vec3i>{Vec3i(0, 1, 2)}, c.corners);
    mesh.cut(kUp, 0, 0);
    EXPECT_EQ(live_face_count(mesh), c.faces);
    EXPECT_EQ(vertices_on_plane(mesh, kUp), c.on_plane);
    EXPECT_NEAR(mesh.area(), c.area, 1e-12);
    if (!c.faces) {
      EXPECT_EQ(live_vertices(mesh), 0);
    }
  }
}

TEST(TriMeshCutTest, BoxCutInHalfAndMirroredIsWholeAgain) {
  TriMesh box;
  box.add_box(Vec3(0, 0, 0), Vec3(1, 2, 2));
  const Plane<double> middle(Vec3(0, 0, 1), Vec3(0, 0, 1));
  TriMesh half(box);
  half.cut(middle, 1e-6, 0);
  // The top (2 faces) and each side's two triangles cut into three.
  EXPECT_EQ(live_face_count(half), 14);
  EXPECT_TRUE(half.has_boundary());
  EXPECT_NEAR(half.area(), 2 + 2 + 2 + 1 + 1, 1e-12);
  EXPECT_EQ(half.boundary_loops().size(), 1u);

  TriMesh whole(box);
  whole.mirror(middle, 1e-6);
  EXPECT_FALSE(whole.has_boundary());
  EXPECT_NEAR(whole.volume(), 4, 1e-12);
  EXPECT_NEAR(whole.area(), box.area(), 1e-12);
  const auto check = test::admesh_check(whole);
  // GTEST_SKIP leaves the test at once, so the checks that need no outside tool come first.
  if (check.facets < 0) GTEST_SKIP() << "admesh is not installed";
  // Fourteen faces of the half and their fourteen reflections, with no faces left inside the solid
  // at the cut.
  EXPECT_EQ(check.facets, 28);
  EXPECT_EQ(check.open_facets, 0);
  EXPECT_EQ(check.backwards_edges, 0);
  EXPECT_NEAR(check.volume, 4, 1e-5);
}

TEST(TriMeshCutTest, MirroredHalfSphereIsClosedWithTwiceTheVolume) {
  // The sphere's axis is x; the plane z = 0 holds its centre, so the cut
  // face adds no volume and the half's volume is that of the closed half.
  TriMesh half;
  half.add_sphere(Vec3(0, 0, 0), 1, 24);
  TriMesh whole(half);
  half.cut(kUp, 1e-3, 0);
  whole.mirror(kUp, 1e-3);
  EXPECT_TRUE(half.has_boundary());
  EXPECT_FALSE(whole.has_boundary());
  EXPECT_NEAR(whole.volume(), 2 * half.volume(), 1e-12);
  EXPECT_NEAR(whole.area(), 2 * half.area(), 1e-12);
  EXPECT_GT(whole.volume(), 3.9);
  // Faces point outwards on both halves.
  for (int f = 0; f < int(whole.n_faces()); f++) {
    if (whole.status(FaceHandle(f)).deleted()) continue;
    // The sphere is centred at the origin, so a face's centroid also serves as its outward
    // direction.
    EXPECT_GT(dot(whole.triangle(FaceHandle(f)).n, whole.centroid(FaceHandle(f))), 0) << f;
  }
  const auto check = test::admesh_check(whole);
  if (check.facets < 0) GTEST_SKIP() << "admesh is not installed";
  EXPECT_EQ(check.facets, live_face_count(whole));
  EXPECT_EQ(check.open_facets, 0);
  EXPECT_EQ(check.backwards_edges, 0);
  EXPECT_NEAR(check.volume, whole.volume(), 1e-5);
}

TEST(TriMeshCutTest, VerticesNearThePlaneAreKeptOrSnapped) {
  // A fan around vertex 0, which lies 0.01 above the plane; the mean edge
  // length is about 1, so a tolerance of 0.1 puts it on the plane.
  struct Case {
    const char* name;
    double rim_z[3];
    bool kept_in_place;
  };
  // Vertex 0 is within the tolerance in each case, and the heights of its neighbours decide. With
  // none below the plane it keeps z = 0.01, though the last neighbour is itself near the plane;
  // with one below it is moved to z = 0 exactly.
  const Case kCases[] = {
      {"neighbours above", {1, 1, 0.001}, true},
      {"a neighbour below", {1, -1, 1}, false},
      {"neighbours on the plane", {0.001, -0.001, 0.002}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TriMesh mesh(Array<Vec3i>{Vec3i(0, 1, 2), Vec3i(0, 2, 3)},
                 Array<Vec3>{Vec3(0, 0, 0.01), Vec3(1, 0, c.rim_z[0]), Vec3(0, 1, c.rim_z[1]),
                             Vec3(-1, 0, c.rim_z[2])});
    mesh.cut(kUp, 0.1, 0);
    EXPECT_EQ(mesh.X()[0].z, c.kept_in_place ? 0.01 : 0.0);
  }
}

TEST(TriMeshCutTest, SmallIslandAcrossThePlaneChangesSides) {
  // A 3 x 3 grid below the plane whose middle vertex pokes 0.5 above it.
  Array<Vec3> X;
  for (int j = 0; j < 3; j++)
    for (int i = 0; i < 3; i++) X.append(Vec3(i, j, i == 1 && j == 1 ? 0.5 : -1));
  Array<Vec3i> faces;
  for (int j = 0; j < 2; j++)
    for (int i = 0; i < 2; i++) {
      // Vertex (i, j) has index 3 * j + i, so a + 1 is the neighbour in x, a + 3 the one in y, and
      // the middle vertex is 4.
      const int a = 3 * j + i;
      faces.append(Vec3i(a, a + 1, a + 4));
      faces.append(Vec3i(a, a + 4, a + 3));
    }
  struct Case {
    double threshold;
    bool tip_left;
  };
  // With a threshold of 0 the tip stays and vertex 4 is not moved. With 1 the tip counts as too
  // small and goes with the sheet around it, so no live face is left.
  for (const Case c : {Case{0, true}, Case{1, false}}) {
    SCOPED_TRACE(c.threshold);
    TriMesh mesh(faces, X);
    mesh.cut(kUp, 0, c.threshold);
    EXPECT_EQ(live_face_count(mesh) > 0, c.tip_left);
    if (c.tip_left) {
      EXPECT_EQ(mesh.X()[4], Vec3(1, 1, 0.5));
    }
  }
}

TEST(TriMeshCutTest, MeshWhollyAboveKeepsEveryFace) {
  TriMesh mesh;
  mesh.add_sphere(Vec3(0, 0, 5), 1, 12);
  const TriMesh before(mesh);
  mesh.cut_and_mirror(kUp, false, 1e-3, 0.5);
  EXPECT_EQ(mesh.n_faces(), before.n_faces());
  EXPECT_EQ(live_face_count(mesh), int(before.n_faces()));
  EXPECT_EQ(mesh.X_copy(), before.X_copy());
}

}  // namespace
}  // namespace geode
