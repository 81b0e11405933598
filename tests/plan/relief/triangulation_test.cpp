/*
 * Checks the indexed mesh: shared edge sets, triangle lists per vertex, point location and
 * projection on one triangle, transforms and the bulk build. Adding a triangle records it with its
 * edges and corners, and the tests read these records back by vertex pair, by vertex and through
 * the triangle's own edge pointers. The bulk build is held to the one-by-one build by reducing
 * both meshes to plain facts and comparing those.
 */
#include <array>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "relief/triangulation.h"
#include "stl_fixtures.h"

namespace qvd::CT_Geometry {
namespace {

// Builds a triangle from bare indices without checking them against a mesh, which some tests below
// rely on.
Triangle corners(uint64_t a, uint64_t b, uint64_t c) {
  Triangle t;
  t.init(a, b, c);
  return t;
}

// The triangle (0,0,0) (4,0,0) (0,4,0) in a mesh of its own.
class RightTriangle : public ::testing::Test {
 protected:
  RightTriangle() {
    mesh.addVertex(Point3(0, 0, 0));
    mesh.addVertex(Point3(4, 0, 0));
    mesh.addVertex(Point3(0, 4, 0));
    mesh.addTriangle(corners(0, 1, 2));
  }
  const Triangle& triangle() const { return mesh.triangles()[0]; }

  Triangulation mesh;
};

TEST(TriangulationTest, TwoTrianglesShareOneEdgeSet) {
  Triangulation mesh;
  for (int i = 0; i < 4; i++) mesh.addVertex(Point3(i, i % 2, 0));
  mesh.addTriangle(corners(0, 1, 2));
  mesh.addTriangle(corners(2, 1, 3));
  EXPECT_EQ(mesh.edgeCount(), 5u);
  EXPECT_EQ(mesh.edgeVertexPairs().size(), 5u);
  EdgeTriangles& shared = mesh.edgeTriangles(1, 2);
  // Addresses are compared, not contents: both orders of the pair must lead to one and the same
  // set.
  EXPECT_EQ(&shared, &mesh.edgeTriangles(2, 1));
  EXPECT_EQ(shared.triangles(), (std::vector<TriangleId>{0, 1}));
  EXPECT_EQ(mesh.triangles()[0].edgeBC, &shared);
  EXPECT_EQ(mesh.triangles()[1].edgeAB, &shared);
  // The first triangle stored edge 1-2 under (2, 1).
  EXPECT_EQ(mesh.edgeVertexPairs().at(&shared), (Triangulation::VertexPair{2, 1}));
  EXPECT_EQ(mesh.edgeTriangles(0, 1).size(), 1u);
  EXPECT_EQ(mesh.trianglesAtVertex(1), (std::vector<TriangleId>{0, 1}));
  EXPECT_EQ(mesh.trianglesAtVertex(3), (std::vector<TriangleId>{1}));
}

TEST(TriangulationTest, OpenEdgesAreThoseOfOneTriangleOnly) {
  // The steps below rely on boxFacets ending with the two halves of one side. Once both are gone,
  // their diagonal has no triangle left and does not count as open.
  auto box = relief_test::boxFacets({0, 0, 0}, {1, 2, 3});
  EXPECT_EQ(relief_test::meshOf(box)->openEdgeCount(), 0u);
  box.pop_back();  // one half of a side gone: its three edges open
  EXPECT_EQ(relief_test::meshOf(box)->openEdgeCount(), 3u);
  box.pop_back();  // the whole side gone: its four sides open, the diagonal gone
  EXPECT_EQ(relief_test::meshOf(box)->openEdgeCount(), 4u);
  EXPECT_EQ(Triangulation().openEdgeCount(), 0u);
}

TEST(TriangulationTest, VertexListsGrowToTheLargestIndexUsed) {
  Triangulation mesh;
  mesh.addTriangle(corners(0, 1, 2));
  // Index 7 makes the lists run from 0 to 7: the one for 5 exists but is empty, and 8 is out of
  // range.
  mesh.addTriangle(corners(0, 2, 7));
  EXPECT_TRUE(mesh.trianglesAtVertex(5).empty());
  EXPECT_EQ(mesh.trianglesAtVertex(7), (std::vector<TriangleId>{1}));
  EXPECT_THROW(mesh.trianglesAtVertex(8), std::out_of_range);
  // The triangle refers to vertices the mesh does not have.
  try {
    mesh.triangleVertex(1, 2);
    FAIL() << "no range error";
  } catch (const std::out_of_range& e) {
    // The text is the one libstdc++ gives for vector::at, so this check is tied to that library.
    EXPECT_STREQ(e.what(), "vector::_M_range_check: __n (which is 7) >= this->size() (which is 0)");
  }
}

TEST_F(RightTriangle, ClassifyPointCodes) {
  struct Case {
    const char* name;
    Point3 p;
    int code;
  };
  // Codes 3 to 5 are corners 0 to 2, and 6 to 8 are the edges opposite corners 0 to 2, so edge 0-1
  // is 8. Code 9 is inside, 1 off the plane, and 2 in the plane but outside.
  const Case kCases[] = {
      {"centroid", {4.0 / 3, 4.0 / 3, 0}, 9},
      {"corner 0", {0, 0, 0}, 3},
      {"corner 1", {4, 0, 0}, 4},
      {"corner 2", {0, 4, 0}, 5},
      {"edge 1-2", {2, 2, 0}, 6},
      {"edge 0-2", {0, 1, 0}, 7},
      {"edge 0-1", {2, 0, 0}, 8},
      {"above", {1, 1, 1e-3}, 1},
      {"outside in plane", {3, 3, 0}, 2},
  };
  const Tolerance tolerance{true, 1e-6, 0};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const PointLocation location = mesh.classifyPoint(triangle(), c.p, tolerance);
    EXPECT_EQ(location.code, c.code);
  }
  const PointLocation centroid = mesh.classifyPoint(triangle(), Point3(4.0 / 3, 4.0 / 3, 0), tolerance);
  for (double r : centroid.ratios) EXPECT_NEAR(r, 1.0 / 3, 1e-12);
}

TEST(TriangulationTest, LocationKindAndIndexPerCode) {
  // Both tables are indexed by the code. An edge code gives the index of the opposite corner, so 8
  // (edge 0-1) gives 2, whereas edge(0) of a Triangle is the edge between its first two corners.
  const int kKinds[] = {0, 2, 2, 5, 5, 5, 3, 3, 3, 1, 0};
  const int kIndices[] = {-1, -1, -1, 0, 1, 2, 0, 1, 2, -1, -1};
  for (int code = 0; code <= 10; code++) {
    SCOPED_TRACE(code);
    EXPECT_EQ(locationKind(code), kKinds[code]);
    EXPECT_EQ(locationIndex(code), kIndices[code]);
  }
}

TEST_F(RightTriangle, ClosestPointProjectsOrFallsOnTheNearestEdge) {
  struct Case {
    const char* name;
    Point3 p, expected;
  };
  // The point (3,3,0) drops onto x + y = 4 at (2,2,0). For the one beyond corner 2 the foot on
  // that line would be (-1.5,5.5), past the end of the edge, so the corner is the answer.
  const Case kCases[] = {
      {"above the inside", {1, 1, 5}, {1, 1, 0}},
      {"beyond edge 1-2", {3, 3, 0}, {2, 2, 0}},
      {"beyond corner 2", {-1, 6, 2}, {0, 4, 0}},
      {"below edge 0-1", {2, -3, 0}, {2, 0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Point3 q = mesh.closestPoint(triangle(), c.p);
    EXPECT_NEAR(q.x, c.expected.x, 1e-12);
    EXPECT_NEAR(q.y, c.expected.y, 1e-12);
    EXPECT_NEAR(q.z, c.expected.z, 1e-12);
  }
}

TEST_F(RightTriangle, PlaneAndBarycentricRatios) {
  const TrianglePlane plane = mesh.trianglePlane(triangle());
  EXPECT_TRUE(plane.normal == Vector3(0, 0, 1));
  EXPECT_EQ(plane.offset, 0);
  // The ratios are weights in corner order: 0.25 * (0,0) + 0.25 * (4,0) + 0.5 * (0,4) = (1,2).
  const auto r = mesh.barycentric(triangle(), Point3(1, 2, 0));
  EXPECT_NEAR(r[0], 0.25, 1e-12);
  EXPECT_NEAR(r[1], 0.25, 1e-12);
  EXPECT_NEAR(r[2], 0.5, 1e-12);
}

TEST_F(RightTriangle, TransformMovesVerticesAndTheBox) {
  mesh.transform(Matrix4::identity());
  EXPECT_TRUE(mesh.vertices()[1] == Point3(4, 0, 0));
  EXPECT_TRUE(mesh.boundingBox().max == Point3(4, 4, 0));
  mesh.transform(Matrix4::translation(1, 2, 3));
  EXPECT_TRUE(mesh.boundingBox().min == Point3(1, 2, 3));
  EXPECT_TRUE(mesh.boundingBox().max == Point3(5, 6, 3));
  Triangulation empty;
  // With no vertices the box must stay empty rather than become a box around the shifted origin.
  empty.transform(Matrix4::translation(1, 2, 3));
  EXPECT_TRUE(empty.boundingBox().empty);
}

// What a mesh tells about its lists and edge sets, for comparing two builds.
struct MeshFacts {
  size_t edgeCount = 0;
  std::vector<std::vector<TriangleId>> atVertex;
  // Sets of two meshes have different addresses, so their contents are kept instead.
  std::vector<std::vector<TriangleId>> edgeSets;  // per triangle and edge
  std::vector<Triangulation::VertexPair> storedUnder;
  Point3 min, max;
};

MeshFacts factsOf(const Triangulation& mesh) {
  MeshFacts facts;
  facts.edgeCount = mesh.edgeCount();
  // The number of lists is found by trying: trianglesAtVertex throws at the first index past the
  // end, and that ends the loop. Comparing atVertex thus compares the number of lists too.
  for (uint64_t k = 0;; k++) {
    try {
      facts.atVertex.push_back(mesh.trianglesAtVertex(k));
    } catch (const std::out_of_range&) {
      break;
    }
  }
  const auto pairs = mesh.edgeVertexPairs();
  for (const Triangle& t : mesh.triangles())
    for (int k = 0; k < 3; k++) {
      facts.edgeSets.push_back(t.edge(k)->triangles());
      facts.storedUnder.push_back(pairs.at(t.edge(k)));
    }
  facts.min = mesh.boundingBox().min;
  facts.max = mesh.boundingBox().max;
  return facts;
}

void expectSameFacts(const MeshFacts& a, const MeshFacts& b) {
  EXPECT_EQ(a.edgeCount, b.edgeCount);
  EXPECT_EQ(a.atVertex, b.atVertex);
  EXPECT_EQ(a.edgeSets, b.edgeSets);
  EXPECT_EQ(a.storedUnder, b.storedUnder);
  EXPECT_TRUE(a.min == b.min && a.max == b.max);
}

// A grid of quads in a scrambled order, large enough for the bulk build to
// split its work.
std::vector<std::array<uint64_t, 3>> scrambledGrid(uint64_t side) {
  std::vector<std::array<uint64_t, 3>> corners;
  for (uint64_t j = 0; j + 1 < side; j++)
    for (uint64_t i = 0; i + 1 < side; i++) {
      // Both triangles of a quad share the diagonal from v to v + side + 1. A side of 200 gives 2
      // * 199 * 199 = 79202 triangles.
      const uint64_t v = j * side + i;
      corners.push_back({v, v + 1, v + side + 1});
      corners.push_back({v, v + side + 1, v + side});
    }
  // Swaps only reorder the triangles, and the fixed stride gives the same order on every run.
  for (size_t i = 0; i < corners.size(); i++) std::swap(corners[i], corners[(i * 7919) % corners.size()]);
  return corners;
}

TEST(TriangulationTest, AddMeshEqualsAddingOneByOne) {
  struct Case {
    const char* name;
    size_t vertices;
    std::vector<std::array<uint64_t, 3>> corners;
  };
  const Case kCases[] = {
      {"empty", 0, {}},
      {"two sharing an edge", 4, {{0, 1, 2}, {2, 1, 3}}},
      {"degenerate corners", 3, {{0, 0, 1}, {1, 1, 1}, {0, 1, 2}}},
      {"three on one edge, one reversed", 5, {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}},
      {"vertex beyond the list", 3, {{0, 2, 7}, {7, 2, 1}}},
      {"scrambled grid", 200 * 200, scrambledGrid(200)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<Point3> vertices;
    for (size_t v = 0; v < c.vertices; v++) vertices.emplace_back(double(v % 200), double(v / 200), double(v % 7));
    std::vector<Triangle> triangles;
    for (const auto& corners : c.corners) {
      triangles.emplace_back();
      triangles.back().init(corners);
    }
    Triangulation oneByOne;
    for (const Point3& p : vertices) oneByOne.addVertex(p);
    for (const Triangle& t : triangles) oneByOne.addTriangle(t);
    Triangulation atOnce;
    atOnce.addMesh(vertices, triangles);
    expectSameFacts(factsOf(atOnce), factsOf(oneByOne));
    // Lookups and later additions find the sets the bulk build made.
    if (!triangles.empty()) {
      const Triangle& first = atOnce.triangles()[0];
      EXPECT_EQ(&atOnce.edgeTriangles(first.b, first.a), first.edge(0));
      const Triangle more = triangles.back();
      // Repeats a triangle the mesh already has. If the lookup missed the set from the bulk build,
      // a new one would start at size 1 and differ from the one-by-one mesh.
      atOnce.addTriangle(more);
      oneByOne.addTriangle(more);
      EXPECT_EQ(atOnce.edgeTriangles(more.a, more.b).size(), oneByOne.edgeTriangles(more.a, more.b).size());
    }
    // On a mesh that has content, addMesh appends one by one.
    Triangulation twice, twiceOneByOne;
    twice.addMesh(vertices, triangles);
    twice.addMesh(vertices, triangles);
    // Indices are not shifted for the second copy, so its triangles refer to the first copy's
    // vertices and join the existing edge sets.
    for (int copy = 0; copy < 2; copy++) {
      for (const Point3& p : vertices) twiceOneByOne.addVertex(p);
      for (const Triangle& t : triangles) twiceOneByOne.addTriangle(t);
    }
    expectSameFacts(factsOf(twice), factsOf(twiceOneByOne));
  }
}

}  // namespace
}  // namespace qvd::CT_Geometry
