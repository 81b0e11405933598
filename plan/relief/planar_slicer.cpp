#include "relief/planar_slicer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "relief/flat_hash_map.h"
#include "relief/triangle_intersection.h"

namespace qvd::CT_Geometry {

namespace {

// The fixed plane triangle covers the square of this half size about the
// plane's foot (its sides pass x = 600 - 0.4 y).
constexpr double kCoveredHalfSize = 400;

}  // namespace

Status planeBasis(const Vector3& normal, Vector3& u, Vector3& v, Vector3& w) {
  Vector3 m = normal;
  normalize(m);  // a normal shorter than the tolerance is used unchanged
  const Vector3 a = std::abs(normal.x) < 1.0 / 64 && std::abs(normal.y) < 1.0 / 64 ? Vector3(0, 1, 0)
                                                                                   : Vector3(0, 0, 1);
  u = cross(a, m);
  v = cross(m, u);
  w = normal;
  return success();
}

Status intersectionSegment(const Point3 (&a)[3], const Point3 (&b)[3], Segment& segment) {
  if (!intersectTriangles(a[0], a[1], a[2], b[0], b[1], b[2], segment.first, segment.second))
    return failure("No Intersection");
  if (std::sqrt(squaredDistance(segment.first, segment.second)) < 1e-10) return failure("No Intersection");
  return success();
}

void PlanarSlicer::init(const Triangulation& mesh, const Vector3& axis, int count) {
  mesh_ = &mesh;
  axis_ = axis;
  count_ = count;
  grid_.emplace(TriangleGrid::build(mesh));
}

void PlanarSlicer::release() {
  grid_.reset();
  mesh_ = nullptr;
}

void PlanarSlicer::computePlanes(std::vector<SlicePlane>& planes) const {
  planes.clear();
  const Vector3 n = normalized(axis_);
  const BoundingBox& box = mesh_->boundingBox();
  const Point3 centre = (box.min + box.max) * 0.5;
  const double c = dot(n, centre);
  double h = 0;
  for (int i = 0; i < 8; i++) h = std::max(h, dot(n, box.corner(i) - centre));
  const double s = 2 * h / double(count_);
  if (count_ % 2) {
    for (int j = -(count_ - 1) / 2; j <= (count_ - 1) / 2; j++) planes.push_back({c + j * s, n});
  } else {
    for (int j = -count_ / 2; j <= count_ / 2 - 1; j++) planes.push_back({c + (j + 0.5) * s, n});
  }
}

void PlanarSlicer::planeTriangle(const SlicePlane& plane, Point3& p0, Point3& p1, Point3& p2) const {
  Vector3 u, v, w;
  planeBasis(plane.normal, u, v, w);
  const Point3 foot = plane.normal * plane.offset;
  // Grow the triangle until it covers the model's box: a model beyond the
  // fixed triangle would otherwise be cut short without a word.
  double reach = 0;
  const BoundingBox& box = mesh_->boundingBox();
  const double uu = dot(u, u), vv = dot(v, v);
  for (int i = 0; i < 8 && uu > 0 && vv > 0; i++) {
    const Vector3 d = box.corner(i) - foot;
    reach = std::max({reach, std::abs(dot(d, u)) / uu, std::abs(dot(d, v)) / vv});
  }
  const double scale = std::max(1.0, reach / kCoveredHalfSize);
  p0 = foot - u * (1000 * scale) - v * (1000 * scale);
  p1 = foot + u * (1000 * scale) - v * (1000 * scale);
  p2 = foot + v * (1500 * scale);
}

namespace {

// Segment ends hashed into cells as large as the largest stitching
// tolerance, so that finding the segments near a chain end is cheap.
class EndpointIndex {
 public:
  static constexpr double kCell = 1e-3;

  explicit EndpointIndex(const std::vector<Segment>& segments) {
    for (uint32_t s = 0; s < segments.size(); s++) {
      add(segments[s].first, s);
      add(segments[s].second, s);
    }
  }

  // Segments with an end possibly within tol of p (candidates only).
  void near(const Point3& p, double tol, std::vector<uint32_t>& out) const {
    GridCell seen[8];
    int count = 0;
    for (int dx : {-1, 1})
      for (int dy : {-1, 1})
        for (int dz : {-1, 1}) {
          const GridCell cell = cellOf(Point3(p.x + dx * tol, p.y + dy * tol, p.z + dz * tol));
          if (std::find(seen, seen + count, cell) != seen + count) continue;
          seen[count++] = cell;
          const auto at = cells_.find(cell);
          if (at != cells_.end()) out.insert(out.end(), at->second.begin(), at->second.end());
        }
  }

 private:
  static GridCell cellOf(const Point3& p) {
    return GridCell{gridIndex(p.x, kCell), gridIndex(p.y, kCell), gridIndex(p.z, kCell)};
  }
  void add(const Point3& p, uint32_t s) {
    std::vector<uint32_t>& cell = cells_[cellOf(p)];
    if (cell.empty() || cell.back() != s) cell.push_back(s);
  }

  std::unordered_map<GridCell, std::vector<uint32_t>, GridCellHash> cells_;
};

bool near(const Point3& p, const Point3& q, double tol) { return equalWithin(p, q, tol); }

// Attaches the first remaining segment (in list order) that touches an end
// of the chain, trying tolerances 1e-8 up to 1e-3; false when none does.
bool extendChain(const std::vector<Segment>& segments, std::vector<bool>& used, const EndpointIndex& index,
                 std::deque<Point3>& chain) {
  std::vector<uint32_t> candidates;
  double tol = 1e-8;
  for (int pass = 0; pass < 6; pass++, tol *= 10) {
    candidates.clear();
    index.near(chain.front(), tol, candidates);
    index.near(chain.back(), tol, candidates);
    std::sort(candidates.begin(), candidates.end());
    for (uint32_t s : candidates) {
      if (used[s]) continue;
      const Segment& seg = segments[s];
      // In this order: front ~ first, front ~ second, back ~ first, back ~ second.
      if (near(chain.front(), seg.first, tol)) chain.push_front(seg.second);
      else if (near(chain.front(), seg.second, tol)) chain.push_front(seg.first);
      else if (near(chain.back(), seg.first, tol)) chain.push_back(seg.second);
      else if (near(chain.back(), seg.second, tol)) chain.push_back(seg.first);
      else continue;
      used[s] = true;
      return true;
    }
  }
  return false;  // "Error in segment stitching."
}

// Removes segments that repeat an earlier one (same ends within 1e-9, in
// either direction). A mesh edge lying in the plane is cut once from each of
// its two triangles; stitching both copies would fold the contour back on
// itself and break it into pieces.
void dropRepeatedSegments(std::vector<Segment>& segments) {
  const EndpointIndex index(segments);
  std::vector<bool> repeated(segments.size(), false);
  std::vector<uint32_t> candidates;
  constexpr double kSame = 1e-9;
  for (uint32_t s = 0; s < segments.size(); s++) {
    candidates.clear();
    index.near(segments[s].first, kSame, candidates);
    for (uint32_t other : candidates) {
      if (other >= s || repeated[other]) continue;
      const Segment &a = segments[s], &b = segments[other];
      if ((near(a.first, b.first, kSame) && near(a.second, b.second, kSame)) ||
          (near(a.first, b.second, kSame) && near(a.second, b.first, kSame))) {
        repeated[s] = true;
        break;
      }
    }
  }
  size_t kept = 0;
  for (size_t s = 0; s < segments.size(); s++)
    if (!repeated[s]) segments[kept++] = segments[s];
  segments.resize(kept);
}

}  // namespace

Status PlanarSlicer::buildChains(std::vector<Segment>& segments, std::vector<std::unique_ptr<PLC>>& out,
                                 bool closedOnly) {
  const EndpointIndex index(segments);
  std::vector<bool> used(segments.size(), false);
  size_t next = 0;
  while (true) {
    while (next < segments.size() && used[next]) next++;
    if (next == segments.size()) break;
    used[next] = true;
    std::deque<Point3> chain{segments[next].first, segments[next].second};
    while (extendChain(segments, used, index, chain)) {
    }
    if (closedOnly && !equalWithin(chain.front(), chain.back(), 1e-8)) continue;
    auto plc = std::make_unique<PLC>();
    for (const Point3& p : chain) plc->addPoint(p);
    out.push_back(std::move(plc));
  }
  segments.clear();
  return success();
}

Status PLC::sliceTriangulation(PlanarSlicer& slicer, std::vector<std::unique_ptr<PLC>>& out) {
  std::vector<SlicePlane> planes;
  slicer.computePlanes(planes);
  const Triangulation& mesh = *slicer.mesh_;
  int k = 0;
  TriangleIdSet candidates;
  std::vector<Segment> segments;
  for (const SlicePlane& plane : planes) {
    Point3 t[3];
    slicer.planeTriangle(plane, t[0], t[1], t[2]);
    BoundingBox box(t[0]);
    box.extend(t[1]);
    box.extend(t[2]);
    candidates.clear();
    if (!slicer.grid_->queryBox(box, candidates).ok()) continue;
    for (TriangleId id : candidates) {
      const Point3 corners[3] = {mesh.triangleVertex(id, 0), mesh.triangleVertex(id, 1), mesh.triangleVertex(id, 2)};
      Segment segment;
      if (intersectionSegment(t, corners, segment).ok()) segments.push_back(segment);
    }
    dropRepeatedSegments(segments);
    if (!segments.empty()) {
      std::vector<std::unique_ptr<PLC>> polylines;
      slicer.buildChains(segments, polylines, false);
      for (auto& plc : polylines) {
        plc->setName("Slice_" + std::to_string(k));
        out.push_back(std::move(plc));
      }
    }
    k++;
  }
  return success();
}

}  // namespace qvd::CT_Geometry
