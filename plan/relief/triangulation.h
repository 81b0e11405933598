// The triangle mesh of the relief engine: indexed vertices, triangles, the
// triangles of every edge and of every vertex, and point-triangle queries.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "relief/entity.h"
#include "relief/flat_hash_map.h"
#include "relief/matrix4.h"
#include "relief/triangle.h"

namespace qvd::CT_Geometry {

class BspTree;

// Where a point lies with respect to a triangle, and its three area ratios.
struct PointLocation {
  // 0 degenerate, 1 off the plane, 2 in the plane outside, 3/4/5 at corner
  // 0/1/2, 6 on edge 1-2, 7 on edge 0-2, 8 on edge 0-1, 9 strictly inside.
  int code = 0;
  std::array<double, 3> ratios{0, 0, 0};
};
// 0 none, 1 inside, 2 outside, 3 edge, 5 corner (per location code).
int locationKind(int code);
// The edge or corner number of a location code, else -1.
int locationIndex(int code);

// Points x of the plane satisfy normal . x + offset = 0.
struct TrianglePlane {
  double offset = 0;
  Vector3 normal;
};

class Triangulation : public Entity {
 public:
  using VertexPair = std::pair<uint64_t, uint64_t>;

  Triangulation();
  ~Triangulation() override;

  int entityType() const override { return kTriangulation; }
  void makeName() override { setName("Triangulation_" + std::to_string(id())); }

  const std::vector<Point3>& vertices() const { return vertices_; }
  const std::vector<Triangle>& triangles() const { return triangles_; }

  // Appends the vertex and grows the bounding box; returns its index.
  uint64_t addVertex(const Point3& p);
  // Appends the triangle, enters it in its vertices' lists and its three
  // edge sets, and links those sets; returns its index.
  TriangleId addTriangle(const Triangle& triangle);
  // The same as addVertex for each vertex and then addTriangle for each
  // triangle; on an empty mesh the lists and edge sets are made at once,
  // split over the cores (the readers' bulk path).
  void addMesh(std::vector<Point3> vertices, std::vector<Triangle> triangles);
  // The set stored under (a, b), else under (b, a), else a new one stored
  // under (b, a): both orientations of an edge share one set.
  EdgeTriangles& edgeTriangles(uint64_t a, uint64_t b);
  size_t edgeCount() const { return edgeCount_; }
  // Each edge set with the vertex pair it is stored under.
  std::map<const EdgeTriangles*, VertexPair> edgeVertexPairs() const;

  // Corner k's position; std::out_of_range for a bad triangle or vertex index.
  const Point3& triangleVertex(const Triangle& triangle, int k) const;
  const Point3& triangleVertex(TriangleId triangle, int k) const { return triangleVertex(triangles_.at(triangle), k); }
  // The triangles that use vertex k, in the order they were added (a
  // triangle that uses k twice is listed twice); std::out_of_range for a k
  // beyond the largest vertex index any triangle uses.
  std::vector<TriangleId> trianglesAtVertex(uint64_t k) const;
  // The edges only one triangle uses: none on a closed model.
  size_t openEdgeCount() const;

  // Replaces every vertex by m . p and recomputes the box; nothing for an empty mesh.
  void transform(const Matrix4& m);

  // Unit normal (zero for a degenerate triangle) and offset.
  TrianglePlane trianglePlane(const Triangle& triangle) const;
  // (area(P,B,C), area(A,P,C), area(A,B,P)) / area(A,B,C); not finite for a
  // degenerate triangle.
  std::array<double, 3> barycentric(const Triangle& triangle, const Point3& p) const;
  PointLocation classifyPoint(const Triangle& triangle, const Point3& p, const Tolerance& t = Tolerance()) const;
  // The point of the triangle nearest p.
  Point3 closestPoint(const Triangle& triangle, const Point3& p, const Tolerance& t = Tolerance()) const;

  // The BSP tree of all triangles (default tolerances, depth limit 7000), or
  // null when it cannot be built (see bsp_tree.h).
  std::unique_ptr<BspTree> buildBspTree() const;

 private:
  struct PairHash {
    size_t operator()(const VertexPair& p) const { return size_t(mixBits(p.first ^ mixBits(p.second))); }
  };
  static constexpr uint64_t kNoCorner = UINT64_MAX;

  struct Edge {
    Edge(uint64_t a, uint64_t b) : storedUnder(a, b) {}
    EdgeTriangles triangles;
    VertexPair storedUnder;
  };
  Edge& newEdge(const VertexPair& storedUnder);
  void indexEdges();
  void addMeshAtOnce();

  std::vector<Point3> vertices_;
  std::vector<Triangle> triangles_;
  // Edges keep their addresses (triangles link to their sets): a block
  // never grows past the room it was made with.
  std::vector<std::vector<Edge>> edgeBlocks_;
  size_t edgeCount_ = 0;
  // Keyed by (lower, higher). A bulk build leaves it to the first lookup.
  FlatHashMap<VertexPair, Edge*, PairHash> edgeIndex_;
  bool edgesIndexed_ = true;
  // Per vertex a list of corners (3 * triangle + k), linked through cornerNext_.
  std::vector<uint64_t> vertexFirstCorner_, vertexLastCorner_;
  std::vector<uint64_t> cornerNext_;
};

}  // namespace qvd::CT_Geometry
