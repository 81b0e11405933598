/*
 * Builds an indexed triangle mesh with one shared triangle set per undirected edge and a linked
 * list of corners per used vertex, and answers point queries on it. Triangles come in singly
 * through addTriangle or in bulk through addMesh, which on an empty mesh splits the work by vertex
 * ranges and gives the same lists and sets. Triangles hold raw pointers to their edge sets, so the
 * blocks of edges must never reallocate. A bulk build leaves the pair-to-edge map for the first
 * edgeTriangles call to fill. closestPoint rests on classifyPoint, which rests on trianglePlane
 * and barycentric.
 */
#include "relief/triangulation.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "relief/parallel_parts.h"

namespace qvd::CT_Geometry {

int locationKind(int code) {
  static const int kKinds[] = {0, 2, 2, 5, 5, 5, 3, 3, 3, 1};
  return code >= 0 && code <= 9 ? kKinds[code] : 0;
}

// An edge is numbered by its opposite corner: code 8, edge 0-1, gives 2. The setEdge slots differ:
// there edge 0-1 is slot 0.
int locationIndex(int code) {
  static const int kIndices[] = {-1, -1, -1, 0, 1, 2, 0, 1, 2, -1};
  return code >= 0 && code <= 9 ? kIndices[code] : -1;
}

namespace {
// Room for edges made one at a time.
constexpr size_t kEdgeBlock = size_t(1) << 14;
// Fewer vertices than this per core are not worth a thread.
constexpr size_t kVerticesPerPart = size_t(1) << 14;
constexpr size_t kEdgesToReleaseInParallel = size_t(1) << 18;
constexpr size_t kTrianglesPerRange = size_t(1) << 14;
}  // namespace

// A virtual call made in the base constructor would not reach this class's makeName, so the name
// is set here.
Triangulation::Triangulation() { makeName(); }

Triangulation::~Triangulation() {
  // A large mesh has millions of edge sets: their blocks go in parallel.
  if (edgeCount_ >= kEdgesToReleaseInParallel)
    runParts(edgeBlocks_.size(), [this](size_t b) { std::vector<Edge>().swap(edgeBlocks_[b]); });
}

// Leaves the corner lists alone: they grow only when a triangle uses the vertex.
uint64_t Triangulation::addVertex(const Point3& p) {
  vertices_.push_back(p);
  box_.extend(p);
  return vertices_.size() - 1;
}

TriangleId Triangulation::addTriangle(const Triangle& triangle) {
  const TriangleId id = triangles_.size();
  triangles_.push_back(triangle);
  Triangle& stored = triangles_.back();
  for (int k = 0; k < 3; k++) {
    // A corner packs triangle and position into one number: corner 2 of triangle 4 is 14, and 14 /
    // 3 = 4, 14 % 3 = 2 give them back.
    const uint64_t m = stored.vertex(k), corner = 3 * id + k;
    if (vertexFirstCorner_.size() < m + 1) {
      vertexFirstCorner_.resize(m + 1, kNoCorner);
      vertexLastCorner_.resize(m + 1, kNoCorner);
    }
    cornerNext_.push_back(kNoCorner);
    // Appending at the tail keeps each list in the order the triangles were added, which
    // trianglesAtVertex promises.
    if (vertexLastCorner_[m] == kNoCorner)
      vertexFirstCorner_[m] = corner;
    else
      cornerNext_[vertexLastCorner_[m]] = corner;
    vertexLastCorner_[m] = corner;
  }
  const uint64_t i = stored.a, j = stored.b, k = stored.c;
  // All three pointers are taken before any is used; making a later edge cannot move an earlier
  // one, since blocks never reallocate.
  EdgeTriangles* edges[3] = {&edgeTriangles(i, j), &edgeTriangles(j, k), &edgeTriangles(k, i)};
  for (int e = 0; e < 3; e++) {
    stored.setEdge(e, edges[e]);
    edges[e]->insert(id);
  }
  return id;
}

EdgeTriangles& Triangulation::edgeTriangles(uint64_t a, uint64_t b) {
  if (!edgesIndexed_) indexEdges();
  const VertexPair key(std::min(a, b), std::max(a, b));
  const auto [at, inserted] = edgeIndex_.emplace(key, nullptr);
  // newEdge does not touch the map, so the slot behind at is still valid when it is filled. The
  // pair is stored reversed: a first use from 5 to 2 is stored under (2, 5).
  if (inserted) *at = &newEdge(VertexPair(b, a));
  return (*at)->triangles;
}

Triangulation::Edge& Triangulation::newEdge(const VertexPair& storedUnder) {
  // A full block is left as it is and a new one started. Growing the outer list moves only the
  // block headers, so the edges stay where they are.
  if (edgeBlocks_.empty() || edgeBlocks_.back().size() == edgeBlocks_.back().capacity()) {
    edgeBlocks_.emplace_back();
    edgeBlocks_.back().reserve(kEdgeBlock);
  }
  edgeCount_++;
  return edgeBlocks_.back().emplace_back(storedUnder.first, storedUnder.second);
}

void Triangulation::indexEdges() {
  edgeIndex_.reserve(edgeCount_);
  for (std::vector<Edge>& block : edgeBlocks_)
    for (Edge& edge : block) {
      const auto [a, b] = edge.storedUnder;
      edgeIndex_.emplace(VertexPair(std::min(a, b), std::max(a, b)), &edge);
    }
  edgesIndexed_ = true;
}

void Triangulation::addMesh(std::vector<Point3> vertices, std::vector<Triangle> triangles) {
  // The edge count is tested too, because edgeTriangles can make an edge on a mesh without
  // triangles. Triangle indices are used as given, so on a mesh that already has vertices they
  // count from its first vertex, not from the first one added here.
  if (!vertices_.empty() || !triangles_.empty() || edgeCount_ != 0) {
    for (const Point3& p : vertices) addVertex(p);
    for (const Triangle& triangle : triangles) addTriangle(triangle);
    return;
  }
  vertices_ = std::move(vertices);
  for (const Point3& p : vertices_) box_.extend(p);
  triangles_ = std::move(triangles);
  addMeshAtOnce();
}

// Each part owns a range of vertices: their corner lists, and the edges
// whose lower vertex is theirs.
void Triangulation::addMeshAtOnce() {
  const size_t triangleCount = triangles_.size(), corners = 3 * triangleCount;
  if (corners == 0) return;
  // Lists of default values are made beside the work that does not need them yet.
  auto next = makeBeside(corners, [corners] { return std::vector<uint64_t>(corners, kNoCorner); });
  // Triangles are read in ranges, a few per thread.
  const size_t ranges = partCount(triangleCount, kTrianglesPerRange, kPartsPerThread);
  std::vector<uint64_t> rangeLists(ranges, 0);
  runParts(ranges, [&](size_t r) {
    for (TriangleId t = partBegin(triangleCount, ranges, r); t < partBegin(triangleCount, ranges, r + 1); t++)
      rangeLists[r] = std::max({rangeLists[r], triangles_[t].a + 1, triangles_[t].b + 1, triangles_[t].c + 1});
  });
  const uint64_t listCount = *std::max_element(rangeLists.begin(), rangeLists.end());
  const auto makeEnds = [listCount] { return std::vector<uint64_t>(listCount, kNoCorner); };
  auto firsts = makeBeside(listCount, makeEnds), lasts = makeBeside(listCount, makeEnds);
  // Each range hands its corners to the parts that own their vertices.
  const size_t wanted = partCount(listCount, kVerticesPerPart, kPartsPerThread);
  // A power of two: a vertex's part is a shift, not a division.
  int shift = 0;
  while ((uint64_t(2) << shift) * wanted <= listCount) shift++;
  const uint64_t span = uint64_t(1) << shift;
  // With 100000 lists and 6 parts wanted, shift ends at 14 and span at 16384, since 6 * 16384 =
  // 98304 still fits. That makes 7 parts, the last with only 1696 vertices.
  const size_t parts = (listCount + span - 1) >> shift;
  // Each range writes only its own row, so the threads need no locks; later each part reads its
  // own column down all rows.
  std::vector<std::vector<std::vector<uint64_t>>> outbox(ranges, std::vector<std::vector<uint64_t>>(parts));
  // Per range and part: the edge uses whose lower vertex the part owns.
  std::vector<std::vector<size_t>> uses(ranges, std::vector<size_t>(parts, 0));
  runParts(ranges, [&](size_t r) {
    const TriangleId begin = partBegin(triangleCount, ranges, r), end = partBegin(triangleCount, ranges, r + 1);
    // Counted first, so that no list grows (growing memory stalls the other threads).
    std::vector<size_t> handed(parts, 0);
    for (TriangleId t = begin; t < end; t++)
      for (int k = 0; k < 3; k++) {
        const uint64_t m = triangles_[t].vertex(k);
        handed[m >> shift]++;
        // Counts each triangle edge once, at its lower vertex. For (5, 2, 9) the corners count 1,
        // 2 and 0. An edge from a vertex to itself passes only the <= test at its start, so it
        // also counts once. The tests that fill the use lists below must match these, or the
        // reserved room could be too small.
        uses[r][m >> shift] += (m <= triangles_[t].vertex((k + 1) % 3)) + (m < triangles_[t].vertex((k + 2) % 3));
      }
    for (size_t p = 0; p < parts; p++) outbox[r][p].reserve(handed[p]);
    for (TriangleId t = begin; t < end; t++)
      for (int k = 0; k < 3; k++) outbox[r][triangles_[t].vertex(k) >> shift].push_back(3 * t + k);
  });
  // Room for each part's edges, no more than their uses, made here for the same reason.
  std::vector<std::vector<Edge>> blocks(parts);
  for (size_t p = 0; p < parts; p++) {
    size_t partUses = 0;
    for (size_t r = 0; r < ranges; r++) partUses += uses[r][p];
    blocks[p].reserve(partUses);
  }
  // The lists must be in place before the parts start, as the parts write into them. A part
  // changes only entries of its own vertices and of their corners.
  cornerNext_ = next.get();
  vertexFirstCorner_ = firsts.get();
  vertexLastCorner_ = lasts.get();
  runParts(parts, [&](size_t p) {
    const uint64_t lo = p * span, hi = std::min(listCount, lo + span);
    // The corner lists.
    for (const std::vector<std::vector<uint64_t>>& handed : outbox)
      for (const uint64_t corner : handed[p]) {
        const uint64_t m = triangles_[corner / 3].vertex(int(corner % 3));
        if (vertexLastCorner_[m] == kNoCorner)
          vertexFirstCorner_[m] = corner;
        else
          cornerNext_[vertexLastCorner_[m]] = corner;
        vertexLastCorner_[m] = corner;
      }
    std::vector<Edge>& block = blocks[p];

    // An edge's set is stored under its first use, as addTriangle would.
    // Made in place in the list: copies of a new record stall on its stores.
    struct Use {
      Use(uint64_t other, TriangleId triangle, uint64_t edge) : other(other), triangle(triangle), edge(edge) {}
      uint64_t other;
      TriangleId triangle;
      uint64_t edge;
      // Sorting by the other vertex brings all uses of an edge together; triangle and edge number
      // then put the earliest use first.
      bool operator<(const Use& o) const {
        return std::tie(other, triangle, edge) < std::tie(o.other, o.triangle, o.edge);
      }
    };
    std::vector<Use> around;
    around.reserve(64);
    for (uint64_t v = lo; v < hi; v++) {
      around.clear();
      for (uint64_t corner = vertexFirstCorner_[v]; corner != kNoCorner; corner = cornerNext_[corner]) {
        const TriangleId t = corner / 3;
        const int k = int(corner % 3);
        const uint64_t next = triangles_[t].vertex((k + 1) % 3), previous = triangles_[t].vertex((k + 2) % 3);
        if (v <= next) around.emplace_back(next, t, uint64_t(k));
        // The edge arriving at v starts at the previous corner, so its slot is (k + 2) % 3.
        if (v < previous) around.emplace_back(previous, t, uint64_t((k + 2) % 3));
      }
      std::sort(around.begin(), around.end());
      for (size_t i = 0; i < around.size();) {
        const Use& first = around[i];
        const Triangle& owner = triangles_[first.triangle];
        // Swapped ends, as in edgeTriangles: if the first use is edge 0 of (5, 2, 9), the set is
        // stored under (2, 5). The reserved room keeps this edge in place while others follow.
        Edge& edge = block.emplace_back(owner.vertex(int(first.edge + 1) % 3), owner.vertex(int(first.edge)));
        for (; i < around.size() && around[i].other == first.other; i++) {
          edge.triangles.insert(around[i].triangle);
          triangles_[around[i].triangle].setEdge(int(around[i].edge), &edge.triangles);
        }
      }
    }
  });
  // Moving a block hands over its memory, so the pointers the triangles just received stay valid.
  for (std::vector<Edge>& block : blocks) {
    edgeCount_ += block.size();
    edgeBlocks_.push_back(std::move(block));
  }
  edgesIndexed_ = false;
}

// Works from the triangles alone: sorts the vertex pairs and counts runs of length one. Triangles
// (0, 1, 2) and (2, 1, 3) share pair (1, 2), which leaves four open edges.
size_t Triangulation::openEdgeCount() const {
  std::vector<std::pair<uint64_t, uint64_t>> edges;
  edges.reserve(3 * triangles_.size());
  for (const Triangle& t : triangles_)
    for (int i = 0; i < 3; i++) {
      const uint64_t a = t.vertex(i), b = t.vertex((i + 1) % 3);
      edges.emplace_back(std::min(a, b), std::max(a, b));
    }
  std::sort(edges.begin(), edges.end());
  size_t open = 0;
  for (size_t i = 0; i < edges.size();) {
    size_t j = i + 1;
    while (j < edges.size() && edges[j] == edges[i]) j++;
    if (j - i == 1) open++;
    i = j;
  }
  return open;
}

std::vector<TriangleId> Triangulation::trianglesAtVertex(uint64_t k) const {
  std::vector<TriangleId> result;
  // A vertex below the largest used index but in no triangle has kNoCorner here and gives an empty
  // result.
  for (uint64_t corner = vertexFirstCorner_.at(k); corner != kNoCorner; corner = cornerNext_[corner])
    result.push_back(corner / 3);
  return result;
}

std::map<const EdgeTriangles*, Triangulation::VertexPair> Triangulation::edgeVertexPairs() const {
  // Reads the blocks directly, so it needs no edge index. The map is ordered by address, not by
  // when edges were made.
  std::map<const EdgeTriangles*, VertexPair> result;
  for (const std::vector<Edge>& block : edgeBlocks_)
    for (const Edge& edge : block) result.emplace(&edge.triangles, edge.storedUnder);
  return result;
}

const Point3& Triangulation::triangleVertex(const Triangle& triangle, int k) const {
  return vertices_.at(triangle.vertex(k));
}

void Triangulation::transform(const Matrix4& m) {
  if (vertices_.empty()) return;
  // extend only grows the box, so without a fresh one the old extent would remain.
  box_ = BoundingBox();
  for (Point3& p : vertices_) {
    p = transformPoint(p, m);
    box_.extend(p);
  }
}

TrianglePlane Triangulation::trianglePlane(const Triangle& triangle) const {
  const Point3& a = triangleVertex(triangle, 0);
  TrianglePlane plane;
  plane.normal = normalized(cross(triangleVertex(triangle, 1) - a, triangleVertex(triangle, 2) - a));
  // Makes corner a satisfy the plane equation: for (0,0,5), (1,0,5), (0,1,5) the normal is (0,0,1)
  // and the offset -5.
  plane.offset = -dot(plane.normal, a);
  return plane;
}

std::array<double, 3> Triangulation::barycentric(const Triangle& triangle, const Point3& p) const {
  const Point3 &a = triangleVertex(triangle, 0), &b = triangleVertex(triangle, 1), &c = triangleVertex(triangle, 2);
  Vector3 unused;
  const double whole = triangleArea(a, b, c, unused);
  return {triangleArea(p, b, c, unused) / whole, triangleArea(a, p, c, unused) / whole,
          triangleArea(a, b, p, unused) / whole};
}

PointLocation Triangulation::classifyPoint(const Triangle& triangle, const Point3& p, const Tolerance& t) const {
  const double w = t.active();
  const Point3 &a = triangleVertex(triangle, 0), &b = triangleVertex(triangle, 1), &c = triangleVertex(triangle, 2);
  const Vector3 n = cross(b - a, c - a);
  PointLocation location;
  // With the raw cross product this is the distance times twice the area; the second test uses the
  // true distance. Passing either puts the point in the plane. The negated form sends NaN on to
  // the second test, and from there to code 1.
  if (!(std::abs(dot(n, p) - dot(n, a)) < w)) {
    const TrianglePlane plane = trianglePlane(triangle);
    if (!(std::abs(dot(plane.normal, p) + plane.offset) < w)) {
      location.code = 1;
      return location;
    }
  }
  location.ratios = barycentric(triangle, p);
  const double r0 = location.ratios[0], r1 = location.ratios[1], r2 = location.ratios[2];
  const bool z0 = std::abs(r0) < w, z1 = std::abs(r1) < w, z2 = std::abs(r2) < w;
  const auto code = [&]() {
    if (r0 < -w || r1 < -w || r2 < -w) return 0;
    if (r0 + r1 + r2 - w > 1) return 2;
    // Two ratios near zero mean a corner, one an edge: (0, 0, 1) is corner 2, code 5, and (0, 0.5,
    // 0.5) is edge 1-2, code 6.
    if (z0) {
      if (z1) return z2 ? 0 : 5;
      return z2 ? 4 : 6;
    }
    if (z1) return z2 ? 3 : 7;
    if (z2 || std::abs(r0 + r1 - 1) < w) return 8;
    if (std::abs(r1 + r2 - 1) < w) return 6;
    if (std::abs(r0 + r2 - 1) < w) return 7;
    // Ratios are relative to the triangle's size, these distances are not. At height 0.01, a point
    // 0.5 w from an edge has ratio 50 w and is caught only here. Corners come first, as a point
    // near one is also near two edges.
    if (std::sqrt(squaredDistance(p, a)) < w) return 3;
    if (std::sqrt(squaredDistance(p, b)) < w) return 4;
    if (std::sqrt(squaredDistance(p, c)) < w) return 5;
    if (std::sqrt(segmentDistanceSquared(p, a, b, false, t)) < w) return 8;
    if (std::sqrt(segmentDistanceSquared(p, b, c, false, t)) < w) return 6;
    if (std::sqrt(segmentDistanceSquared(p, c, a, false, t)) < w) return 7;
    return 9;
  };
  location.code = code();
  return location;
}

Point3 Triangulation::closestPoint(const Triangle& triangle, const Point3& p, const Tolerance& t) const {
  const TrianglePlane plane = trianglePlane(triangle);
  // Drops p onto the plane: with normal (0,0,1) and offset -5, (0,0,8) is 3 above and lands on
  // (0,0,5).
  const Point3 q = p - plane.normal * (dot(plane.normal, p) + plane.offset);
  if (classifyPoint(triangle, q, t).code != 2) return q;
  const Point3 &a = triangleVertex(triangle, 0), &b = triangleVertex(triangle, 1), &c = triangleVertex(triangle, 2);
  const double g = segmentDistanceSquared(q, a, b, true, t);
  const double h = segmentDistanceSquared(q, b, c, true, t);
  const double l = segmentDistanceSquared(q, c, a, true, t);
  const Point3 *from = &c, *to = &a;
  // Only a strictly smallest g picks edge 0-1; a tie of g and h below l goes to edge 1-2, and a
  // tie with l for smallest to edge 2-0.
  if (g < h && g < l) {
    from = &a;
    to = &b;
  } else if (h < l) {
    from = &b;
    to = &c;
  }
  double s = 0, unused = 0;
  // Passing q as both ends makes the second segment a single point; s is then the fraction of the
  // way from *from to *to.
  closestSegmentPoints(*from, *to, q, q, true, s, unused, t);
  return *from + (*to - *from) * s;
}

}  // namespace qvd::CT_Geometry
