/*
 * Exercises the closing of holes in a TriMesh, from whole meshes down to single vertex loops, and
 * the joining of two loops by a band of triangles. fill_holes works on the boundaries it finds
 * itself, while triangulate_loop and connect_loops take loops of vertex handles and choose new
 * edges by an EdgePriority, where a higher rating wins and -1 rules an edge out. Printed messages
 * are compared as text, so their wording, spacing and order are part of the tested behaviour.
 */
#include <cmath>
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mesh_test_support.h"
#include "openmesh/edge_priority.h"
#include "openmesh/tri_mesh.h"

namespace geode {
namespace {

using FaceHandle = OpenMesh::FaceHandle;
using VertexHandle = OpenMesh::VertexHandle;
using ::testing::StartsWith;

std::vector<VertexHandle> vertices(std::initializer_list<int> indices) {
  std::vector<VertexHandle> result;
  for (const int i : indices) result.push_back(VertexHandle(i));
  return result;
}

// The to-vertices of a boundary loop's halfedges, the loop fill_hole fills.
std::vector<VertexHandle> vertex_loop(const TriMesh& mesh, const std::vector<OpenMesh::HalfedgeHandle>& loop) {
  std::vector<VertexHandle> result;
  for (const auto h : loop) result.push_back(mesh.to_vertex_handle(h));
  return result;
}

// A pyramid of height 1 over the polygon, its base left open.
TriMesh open_pyramid(const std::vector<Vec2>& base) {
  Array<Vec3> X;
  for (const Vec2& p : base) X.append(Vec3(p.x, p.y, 0));
  const int apex = X.size();
  // The polygons here start at (0, 0), which puts the apex at (0.3, 0.3, 1). It need not stand
  // over the middle, as the volume depends only on the base area and the height.
  X.append(Vec3(base[0].x * 0.1, base[0].y * 0.1, 1) + Vec3(0.3, 0.3, 0));
  Array<Vec3i> faces;
  // Going round a counterclockwise base, these sides face outwards, and the last one wraps back to
  // vertex 0. The apex index equals the number of base vertices because it was read before the
  // apex was appended.
  for (int i = 0; i < apex; i++) faces.append(Vec3i(i, (i + 1) % apex, apex));
  return TriMesh(faces, X);
}

double polygon_area(const std::vector<Vec2>& polygon) {
  double sum = 0;
  // Shoelace sum, positive for a counterclockwise polygon: the U gives 3 x 3 minus its 1 x 2
  // notch, so 7.
  for (size_t i = 0; i < polygon.size(); i++) sum += cross(polygon[i], polygon[(i + 1) % polygon.size()]);
  return sum / 2;
}

TEST(TriMeshHolesTest, FilledHolesCloseTheMesh) {
  struct Case {
    const char* name;
    std::vector<Vec2> base;
  };
  const Case kCases[] = {
      {"triangle", {{0, 0}, {2, 0}, {0, 2}}},
      {"square", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}},
      {"dart, concave at (2, 1)", {{0, 0}, {2, 1}, {4, 0}, {2, 3}}},
      {"U", {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TriMesh mesh = open_pyramid(c.base);
    ASSERT_TRUE(mesh.has_boundary());
    EXPECT_EQ(mesh.fill_holes(100), 1u);
    EXPECT_FALSE(mesh.has_boundary());
    // There are n sides plus the n - 2 triangles that fill an n-gon without new vertices: the U
    // ends with 8 + 6 = 14.
    EXPECT_EQ(mesh.n_faces(), 2 * c.base.size() - 2);
    // The base faces outward (down), so the pyramid's volume is positive.
    const double volume = polygon_area(c.base) / 3;
    EXPECT_NEAR(mesh.volume(), volume, 1e-12);
    const auto check = test::admesh_check(mesh);
    if (check.facets < 0) continue;
    EXPECT_EQ(check.open_facets, 0);
    EXPECT_EQ(check.backwards_edges, 0);
    EXPECT_NEAR(check.volume, volume, 1e-5);
  }
}

TEST(TriMeshHolesTest, QuadHoleIsSplitAlongTheShorterDiagonal) {
  struct Case {
    const char* name;
    std::vector<Vec2> base;
  };
  const Case kCases[] = {
      {"long along x", {{0, 0}, {2, -0.5}, {4, 0}, {2, 0.5}}},
      {"long along y", {{0, 0}, {0.5, -2}, {1, 0}, {0.5, 2}}},
      {"square: the first pair in search order", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TriMesh mesh = open_pyramid(c.base);
    const auto loops = mesh.boundary_loops();
    ASSERT_EQ(loops.size(), 1u);
    const auto loop = vertex_loop(mesh, loops[0]);
    EXPECT_EQ(mesh.fill_hole(loops[0], 100).size(), 2u);
    // The loop may start at another base vertex than 0, so the diagonals are named by their places
    // in the loop and not by index. One of them, and not both, must have become an edge.
    const bool first_used = mesh.edge_between(loop[0], loop[2]).is_valid();
    EXPECT_NE(first_used, mesh.edge_between(loop[1], loop[3]).is_valid());
    const double first = magnitude(mesh.X()[loop[0].idx()] - mesh.X()[loop[2].idx()]);
    const double second = magnitude(mesh.X()[loop[1].idx()] - mesh.X()[loop[3].idx()]);
    // The <= settles the square: on a tie the pair at places 0 and 2 has to win.
    EXPECT_EQ(first_used, first <= second);
  }
}

TEST(TriMeshHolesTest, AreaLimitIsStrictAndClosedMeshesHaveNoHoles) {
  TriMesh mesh = open_pyramid({{0, 0}, {2, 0}, {0, 2}});
  const int faces = int(mesh.n_faces());
  EXPECT_EQ(mesh.fill_holes(2), 0u);  // the filling triangle's area is exactly 2
  EXPECT_EQ(int(mesh.n_faces()), faces);
  EXPECT_TRUE(mesh.has_boundary());
  EXPECT_EQ(mesh.fill_holes(2.000001), 1u);

  TriMesh closed;
  closed.add_box(Vec3(0, 0, 0), Vec3(1, 1, 1));
  // This vertex gets index 8, after the box's 0 to 7. Deleting it only marks it, so the count of 8
  // below shows that it was really removed although no hole was filled.
  closed.add_vertices(Array<Vec3>{Vec3(5, 5, 5)});
  closed.delete_vertex(VertexHandle(8));
  EXPECT_EQ(closed.fill_holes(100), 0u);
  EXPECT_EQ(closed.n_vertices(), 8u);  // garbage collected all the same
}

TEST(TriMeshHolesTest, DiagonalsThatAreEdgesAlreadyAreNeverChosen) {
  // The quad a b c d with both of its diagonals used by other triangles.
  TriMesh mesh;
  mesh.add_vertices(Array<Vec3>{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0), Vec3(5, 5, 0),
                                Vec3(6, 6, 0)});
  // These two faces make 0-2 and 1-3 edges of the mesh, and the quad has no other diagonal, so no
  // triangle can be made.
  mesh.add_faces(Array<Vec3i>{Vec3i(0, 2, 4), Vec3i(1, 3, 5)});
  ShortEdgePriority priority(mesh);
  std::vector<FaceHandle> faces;
  EXPECT_EQ(mesh.triangulate_loop(vertices({0, 1, 2, 3}), faces, priority, false), 0);
  EXPECT_TRUE(faces.empty());
  EXPECT_EQ(priority.priority(VertexHandle(0), VertexHandle(2)), -1);
  // An unused pair is rated by its length; the ratings in these tests equal one over it, here 1 /
  // 1.
  EXPECT_EQ(priority.priority(VertexHandle(1), VertexHandle(0)), 1);
}

TEST(TriMeshHolesTest, CachedPriorityIsSymmetricAndRemembersUsedEdges) {
  struct Counting : CachedEdgePriority {
    int computed = 0;
    double compute_priority(VertexHandle a, VertexHandle b) override {
      computed++;
      // Not symmetric: (1, 2) gives 12 and (2, 1) would give 21, so equal answers prove that both
      // directions share one stored value.
      return a.idx() * 10 + b.idx();
    }
  } priority;
  EXPECT_EQ(priority.priority(VertexHandle(1), VertexHandle(2)), 12);
  EXPECT_EQ(priority.priority(VertexHandle(2), VertexHandle(1)), 12);
  EXPECT_EQ(priority.computed, 1);
  priority.mark_used(VertexHandle(2), VertexHandle(1));
  EXPECT_EQ(priority.priority(VertexHandle(1), VertexHandle(2)), -1);
  EXPECT_EQ(priority.priority(VertexHandle(2), VertexHandle(1)), -1);
  EXPECT_EQ(priority.computed, 1);
}

TEST(TriMeshHolesTest, LoopThroughAVertexTwiceIsCutBetweenTheNearestOccurrences) {
  // Vertex 0 is at places 0 and 4 of the loop, vertex 6 at place 6; they are
  // the closest pair, so the cut joins places 4 and 6, not 0 and 6.
  TriMesh mesh;
  mesh.add_vertices(Array<Vec3>{Vec3(0, 0, 0), Vec3(3, -3, 0), Vec3(6, -3, 0), Vec3(6, 3, 0), Vec3(3, 3, 0),
                                Vec3(-3, 3, 0), Vec3(0.5, 0, 0), Vec3(-3, -3, 0), Vec3(-6, 0, 0)});
  ShortEdgePriority priority(mesh);
  std::vector<FaceHandle> faces;
  testing::internal::CaptureStdout();
  mesh.triangulate_loop(vertices({0, 1, 2, 3, 0, 5, 6, 7, 8}), faces, priority, true);
  const std::string output = testing::internal::GetCapturedStdout();
  // The edge is 0.5 long, hence priority 2. Cutting between places 4 and 6 gives a part of 3
  // (places 4, 5, 6) and one of 8, with both ends in each part: 9 + 2 = 11. Joining 0 and 6 would
  // give 7 and 4.
  EXPECT_THAT(output, StartsWith("splitting at edge 0 -- 6 with priority 2, new sizes 8 and 3\n"
                                 "  boundary indices: [0, 4] and [6], chose 4 and 6\n"));
}

TEST(TriMeshHolesTest, DebugReportsRefusedTrianglesAndTheirReplacements) {
  TriMesh mesh(Array<Vec3i>{Vec3i(0, 1, 2)}, Array<Vec3>{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)});
  ShortEdgePriority priority(mesh);
  std::vector<FaceHandle> faces;
  testing::internal::CaptureStdout();
  // (0, 1, 2) is there already; the reversed triangle closes a pillow.
  EXPECT_EQ(mesh.triangulate_loop(vertices({0, 1, 2}), faces, priority, true), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "inserting face [0, 1, 2] failed.\nbut inserting [0,2,1] worked. \n");
  // A triangle inserted in reverse counts in the return value but is not listed in faces.
  EXPECT_TRUE(faces.empty());
  EXPECT_EQ(mesh.n_faces(), 2u);

  // Now both turns are taken: an isolated black copy is made.
  testing::internal::CaptureStdout();
  EXPECT_EQ(mesh.triangulate_loop(vertices({2, 1, 0}), faces, priority, true), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "inserting face [2, 1, 0] failed.\ninserting as isolated face.\n");
  // Here it is the other way round: the isolated copy is listed but does not count as added. It
  // takes three new vertices, 3 to 5, in loop order, so vertex 4 is the copy of vertex 1.
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(mesh.n_vertices(), 6u);
  EXPECT_EQ(mesh.face_vertices(faces[0]), (Vector<VertexHandle, 3>(VertexHandle(3), VertexHandle(4), VertexHandle(5))));
  EXPECT_EQ(mesh.color(faces[0]), TriMesh::Color(0, 0, 0, 255));
  EXPECT_EQ(mesh.color(VertexHandle(4)), TriMesh::Color(0, 0, 0, 255));
  EXPECT_EQ(mesh.X()[4], Vec3(1, 0, 0));

  // Without debug a refused triangle is simply missing, and nothing is said.
  testing::internal::CaptureStdout();
  EXPECT_EQ(mesh.triangulate_loop(vertices({0, 1, 2}), faces, priority, false), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Two rings of n vertices, the upper one turning the other way.
TriMesh two_rings(int n) {
  TriMesh mesh;
  Array<Vec3> X;
  for (int ring = 0; ring < 2; ring++)
    for (int i = 0; i < n; i++) {
      // Each upper vertex stands straight above a lower one, at distance 1: for n = 6, vertex 7 at
      // -60 degrees is over vertex 5 at 300. Upright edges therefore rate 1 and slanted ones less.
      const double angle = (ring ? -1 : 1) * 2 * M_PI * i / n;
      X.append(Vec3(std::cos(angle), std::sin(angle), ring));
    }
  mesh.add_vertices(X);
  return mesh;
}

TEST(TriMeshHolesTest, ConnectingTwoLoopsMakesABand) {
  TriMesh mesh = two_rings(6);
  ShortEdgePriority priority(mesh);
  std::vector<FaceHandle> faces;
  testing::internal::CaptureStdout();
  const int added = mesh.connect_loops(vertices({0, 1, 2, 3, 4, 5}), vertices({6, 7, 8, 9, 10, 11}), faces,
                                       priority, false);
  const std::string output = testing::internal::GetCapturedStdout();
  // The 0 -- 0 are places in the two loops, not vertex indices: the edge runs from vertex 0 to
  // vertex 6, and l is the first position minus the second. This message appears with debug off
  // too.
  EXPECT_EQ(output, "connecting cylinder with edge 0 -- 0, quality 1, l = [0,0,-1]\n");
  EXPECT_EQ(added, 12);
  EXPECT_EQ(faces.size(), 12u);
  EXPECT_EQ(mesh.boundary_loops().size(), 2u);
  EXPECT_NEAR(mesh.area(), 6, 1e-9);  // six unit squares, each of two triangles
  for (const FaceHandle f : faces) EXPECT_GT(dot(mesh.triangle(f).n, mesh.centroid(f) - Vec3(0, 0, 0.5)), 0);

  // Verbose: the walk's choices, line by line.
  TriMesh again = two_rings(3);
  ShortEdgePriority fresh(again);
  testing::internal::CaptureStdout();
  EXPECT_EQ(again.connect_loops(vertices({0, 1, 2}), vertices({3, 4, 5}), faces, fresh, true), 6);
  const std::string verbose = testing::internal::GetCapturedStdout();
  // The tie at 0.5 goes to loop 0. Loop 1 is walked backwards, from place 0 to place 2: vertex 5
  // stands over vertex 1 and so rates 1, while the edge from vertex 1 to vertex 3 is 2 long and
  // rates 0.5.
  EXPECT_THAT(verbose, StartsWith("connecting cylinder with edge 0 -- 0, quality 1, l = [0,0,-1]\n"
                                  "walking, qualities 0.5, 0.5\n"
                                  "walking loop 0 (idx 1 0, v 1 -- 3, qualities 0.5 0.5)\n"
                                  "adding face [0,1,3], quality 0.5 (other 0.5) on boundary 0\n"
                                  "walking, qualities 0.5, 1\n"
                                  "walking loop 1 (idx 1 2, v 1 -- 5, qualities 0.5 1)\n"
                                  "adding face [3,1,5], quality 1 (other 0.5) on boundary 1\n"));
  // Once loop 0 has come round, only loop 1 can move.
  EXPECT_THAT(verbose, ::testing::EndsWith("walking, qualities -1, 1\n"
                                           "walking loop 1 (idx 0 0, v 0 -- 3, qualities -1 1)\n"
                                           "adding face [4,0,3], quality 1 (other -1) on boundary 1\n"));
}

TEST(TriMeshHolesTest, ConnectingWithoutAPositiveRatingDoesNothing) {
  TriMesh mesh = two_rings(3);
  ShortEdgePriority priority(mesh);
  std::vector<FaceHandle> faces;
  testing::internal::CaptureStdout();
  EXPECT_EQ(mesh.connect_loops(vertices({0, 1, 2}), vertices({0}), faces, priority, true), 0);
  EXPECT_EQ(mesh.connect_loops(vertices({}), vertices({3, 4, 5}), faces, priority, true), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(mesh.n_faces(), 0u);
}

// Ratings from a table, in either direction; -1 for pairs it does not hold.
struct TablePriority : EdgePriority {
  std::map<std::pair<int, int>, double> table;
  double fallback = -1;
  // Marks are ignored, so a rating does not change during a walk, and a repeated face can only be
  // refused by the mesh itself.
  void mark_used(VertexHandle, VertexHandle) override {}
  double priority(VertexHandle a, VertexHandle b) override {
    for (const auto& key : {std::pair(a.idx(), b.idx()), std::pair(b.idx(), a.idx())}) {
      const auto found = table.find(key);
      if (found != table.end()) return found->second;
    }
    return fallback;
  }
};

TEST(TriMeshHolesTest, WalkReportsDeadEndsAndRefusedFaces) {
  TriMesh mesh = two_rings(2);
  std::vector<FaceHandle> faces;
  TablePriority only_start;
  // Only the start edge, vertex 0 to vertex 2, has a positive rating. Each further step finds -1
  // on both sides and moves both loops on, and two such steps bring loops of two back to the start
  // with no face made.
  only_start.table[{0, 2}] = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(mesh.connect_loops(vertices({0, 1}), vertices({2, 3}), faces, only_start, false), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "connecting cylinder with edge 0 -- 0, quality 1, l = [0,0,-1]\n"
            "no valid edge found, advancing both\n"
            "no valid edge found, advancing both\n");

  // Loop 1 passes twice round the same two vertices: the second pair of
  // faces repeats the first and is refused.
  TablePriority all;
  all.fallback = 1;
  testing::internal::CaptureStdout();
  // Loop 0 has a single vertex, so the band is a fan of four steps along loop 1. The first two
  // make faces; the other two print the loop sizes, 1 and 4, and add nothing.
  EXPECT_EQ(mesh.connect_loops(vertices({0}), vertices({2, 3, 2, 3}), faces, all, false), 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "connecting cylinder with edge 0 -- 0, quality 1, l = [0,0,-1]\n"
            "failed (ring1: 1, ring2: 4)\n"
            "failed (ring1: 1, ring2: 4)\n");
  EXPECT_EQ(faces.size(), 2u);
}

TEST(TriMeshHolesTest, BadHolesEndFilledOrOpenNeverStuck) {
  struct Case {
    const char* name;
    std::function<void(TriMesh&)> build;
  };
  const Case kCases[] = {
      {"boundary passing twice through a vertex",
       [](TriMesh& m) {
         // A square sheet around the centre with two opposite triangles
         // missing: its rim runs in to the centre and out again twice.
         m.add_vertices(Array<Vec3>{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0), Vec3(-1, 1, 0),
                                    Vec3(-1, 0, 0), Vec3(-1, -1, 0), Vec3(0, -1, 0), Vec3(1, -1, 0)});
         // The triangles (0, 2, 3) and (0, 6, 7) are left out, so the rim passes vertex 0 twice
         // and is still one loop.
         m.add_faces(Array<Vec3i>{Vec3i(0, 1, 2), Vec3i(0, 3, 4), Vec3i(0, 4, 5), Vec3i(0, 5, 6),
                                  Vec3i(0, 7, 8), Vec3i(0, 8, 1)});
       }},
      {"hole with coincident corners",
       [](TriMesh& m) {
         // Vertices 1 and 2 share a position, so the hole has a side of length 0 and the face (1,
         // 2, 4) has no area.
         m.add_vertices(Array<Vec3>{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0.3, 0.3, 1)});
         m.add_faces(Array<Vec3i>{Vec3i(0, 1, 4), Vec3i(1, 2, 4), Vec3i(2, 3, 4), Vec3i(3, 0, 4)});
       }},
      {"sliver hole", [](TriMesh& m) { m = open_pyramid({{0, 0}, {1, 0}, {2, 1e-12}, {3, 0}}); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TriMesh mesh;
    c.build(mesh);
    const int faces = int(mesh.n_faces());
    EXPECT_EQ(mesh.fill_holes(100), 1u);
    EXPECT_FALSE(mesh.has_boundary());
    EXPECT_GT(int(mesh.n_faces()), faces);
    // Every face the fill kept is a proper face of the mesh.
    for (int f = 0; f < int(mesh.n_faces()); f++) EXPECT_TRUE(mesh.halfedge_handle(FaceHandle(f)).is_valid());
  }
}

}  // namespace
}  // namespace geode
