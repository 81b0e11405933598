/*
 * Builds a binary space partition from polygons and tells on which side of their surface a point
 * lies. buildNode takes a plane from choosePlane, sorts the remaining polygons with splitPolygon
 * and recurses into the two halves; classifyPoint later walks the same planes. The build and the
 * queries share one tolerance, stored in the tree. Triangle ids travel with the polygons and end
 * up in the nodes whose planes contain them.
 */
#include "relief/bsp_tree.h"

#include <cmath>

#include "relief/bounding_box.h"
#include "relief/triangulation.h"

namespace qvd::CT_Geometry {

namespace {

const char kTooDeep[] = "BSP Build Fail Due To high No. Of Triangles ";

enum Side { kOn, kFront, kBack };

// The normal has unit length, so s is the signed distance to the plane, and points closer than t
// count as lying on it.
Side sideOf(const Point3& x, const BspPlane& plane, double t) {
  const double s = dot(plane.normal, x) + plane.offset;
  if (std::abs(s) < t) return kOn;
  return s > t ? kFront : kBack;
}

void moveIds(std::vector<TriangleId>& from, std::vector<TriangleId>& to) {
  to.insert(to.end(), from.begin(), from.end());
  from.clear();
}

// Empties the list it is given. The budget falls by one per level, and an error text set anywhere
// below makes the callers stop. A convex mesh is the deep case: all other facets lie on one side
// of each facet's plane, so the tree becomes a chain with one level per distinct plane.
std::unique_ptr<BspNode> buildNode(std::vector<BspPolygon>& polygons, int budget, double t, std::string& error) {
  auto node = std::make_unique<BspNode>();
  if (budget == 0) {
    error = kTooDeep;
    return node;
  }
  size_t first = 0;
  BspPlane plane;
  // Only degenerate polygons, or none, were left: the node keeps their ids but has no plane, and
  // hasPlane treats it as missing.
  if (!choosePlane(polygons, first, 0, plane, node->ids)) return node;
  node->plane = std::make_unique<BspPlane>(plane);
  std::vector<BspPolygon> front, back;
  // Polygons before first were used up by choosePlane, which has already moved their ids into this
  // node.
  for (size_t i = first; i < polygons.size(); i++) {
    BspPolygon f, b;
    switch (splitPolygon(polygons[i], plane, t, f, b)) {
      case kSplit:
        front.push_back(std::move(f));
        back.push_back(std::move(b));
        break;
      case kToFront: front.push_back(std::move(polygons[i])); break;
      case kToBack: back.push_back(std::move(polygons[i])); break;
      case kAllOnPlane: moveIds(polygons[i].ids, node->ids); break;
    }
  }
  // Frees this level's list before recursing, so a deep tree does not hold one full list per
  // level.
  polygons.clear();
  polygons.shrink_to_fit();
  if (!front.empty()) {
    node->front = buildNode(front, budget - 1, t, error);
    if (!error.empty()) return node;
  }
  if (!back.empty()) node->back = buildNode(back, budget - 1, t, error);
  return node;
}

bool hasPlane(const std::unique_ptr<BspNode>& node) { return node && node->plane; }

// Needs a node with a plane; classifyPoint checks that for the root and hasPlane for the children.
// Where a side has no child, the side itself is the answer.
int classify(const BspNode& node, const Point3& x, double t) {
  const double s = dot(node.plane->normal, x) + node.plane->offset;
  if (!(std::abs(s) < t)) {
    if (s > t) return hasPlane(node.front) ? classify(*node.front, x, t) : kInFront;
    return hasPlane(node.back) ? classify(*node.back, x, t) : kBehind;
  }
  // On this node's plane: both sides must agree.
  int f, b;
  if (hasPlane(node.front)) {
    f = classify(*node.front, x, t);
    b = hasPlane(node.back) ? classify(*node.back, x, t) : kBehind;
  } else {
    // A point on the plane of a node without children lies on the surface.
    if (!hasPlane(node.back)) return kOnSurface;
    f = kInFront;
    b = classify(*node.back, x, t);
  }
  // A point can lie on a facet's plane yet far from the facet. Both subtrees then give the same
  // answer, which is returned; differing answers mean that the surface passes through the point.
  return f == b ? f : kOnSurface;
}

}  // namespace

BspPlane polygonPlane(const BspPolygon& polygon) {
  BspPlane plane;
  const std::vector<Point3>& p = polygon.points;
  if (p.size() < 3) return plane;
  Vector3 largest;
  size_t at = 0;
  double length = -1;
  // Tries each run of three consecutive points and keeps the one with the largest cross product,
  // because nearly collinear points give an unreliable normal.
  for (size_t i = 0; i + 2 < p.size(); i++) {
    const Vector3 c = cross(p[i + 1] - p[i], p[i + 2] - p[i]);
    const double l = std::sqrt(dot(c, c));
    if (l >= length) {  // the later run wins ties
      length = l;
      largest = c;
      at = i;
    }
  }
  plane.normal = normalized(largest);
  // Makes dot(normal, x) + offset zero on the plane. A counter-clockwise triangle at z = 2 gets
  // normal (0, 0, 1) and offset -2, so a point at z = 5 is at distance 3.
  plane.offset = -dot(plane.normal, p[at]);
  return plane;
}

BspSplit splitPolygon(const BspPolygon& polygon, const BspPlane& plane, double t, BspPolygon& front,
                      BspPolygon& back) {
  front.points.clear();
  back.points.clear();
  // Both pieces inherit all ids, so one triangle may be listed in several nodes.
  front.ids = back.ids = polygon.ids;
  const std::vector<Point3>& points = polygon.points;
  if (points.empty()) return kAllOnPlane;
  // Starting from the last point makes the closing edge the first one examined.
  Point3 previous = points.back();
  Side previousSide = sideOf(previous, plane, t);
  bool split = false, allOn = true;
  const auto crossing = [&](const Point3& p, const Point3& r) {
    const Vector3 e = r - p;
    const double ne = dot(plane.normal, e);
    // Interpolates along the edge: from distance 1 to distance -3, ne is -4 and the crossing lies
    // at 1/4 of the edge. An edge almost parallel to the plane returns its start, which avoids
    // dividing by a tiny number.
    return std::abs(ne) >= t ? p + e * (-(plane.offset + dot(plane.normal, p)) / ne) : p;
  };
  for (const Point3& r : points) {
    const Side side = sideOf(r, plane, t);
    allOn = allOn && side == kOn;
    if (side == kOn) {
      front.points.push_back(r);
      if (previousSide == kBack) back.points.push_back(r);
    } else if (side == kFront) {
      if (previousSide == kBack) {
        const Point3 x = crossing(previous, r);
        front.points.push_back(x);
        back.points.push_back(x);
        split = true;
      }
      front.points.push_back(r);
    } else {
      if (previousSide == kFront) {
        const Point3 x = crossing(previous, r);
        front.points.push_back(x);
        back.points.push_back(x);
        split = true;
      } else if (previousSide == kOn) {
        back.points.push_back(previous);
      }
      back.points.push_back(r);
    }
    previous = r;
    previousSide = side;
  }
  if (split) return kSplit;
  if (allOn) return kAllOnPlane;
  if (front.points.empty()) return kToBack;
  if (back.points.empty()) return kToFront;
  // No edge crossed, but points on the plane may sit in both lists, so the longer list decides. A
  // triangle with one edge on the plane and its tip behind has 2 front and 3 back points and goes
  // to the back.
  return back.points.size() >= front.points.size() ? kToBack : kToFront;
}

bool choosePlane(std::vector<BspPolygon>& polygons, size_t& first, int selector, BspPlane& plane,
                 std::vector<TriangleId>& ids) {
  if (first >= polygons.size()) return false;
  // A nonzero selector gives an axis-aligned plane through the middle of the remaining polygons'
  // box and uses up no polygon: 1 is y, 2 is z, 3 is x. buildNode passes 0.
  if (selector != 0) {
    BoundingBox box;
    for (size_t i = first; i < polygons.size(); i++)
      for (const Point3& p : polygons[i].points) box.extend(p);
    const int axis = selector % 3;
    plane.normal = Vector3(axis == 0, axis == 1, axis == 2);
    plane.offset = -dot(plane.normal, (box.min + box.max) * 0.5);
    return true;
  }
  while (first < polygons.size()) {
    BspPolygon& polygon = polygons[first++];
    plane = polygonPlane(polygon);
    // Ids are taken before the normal is tested, so degenerate triangles are still recorded in the
    // node.
    moveIds(polygon.ids, ids);
    if (std::sqrt(dot(plane.normal, plane.normal)) >= 1e-13) return true;
  }
  return false;
}

std::unique_ptr<BspTree> BspTree::build(const std::vector<BspPolygon>& polygons, std::string& error,
                                        const ToleranceSettings& tolerance, int depthLimit) {
  error.clear();
  // A copy, because buildNode empties the list it works on.
  std::vector<BspPolygon> list = polygons;
  auto tree = std::unique_ptr<BspTree>(new BspTree());
  tree->tolerance_ = tolerance;
  tree->root_ = buildNode(list, depthLimit, tolerance.tolerance.active(), error);
  if (!error.empty()) return nullptr;
  return tree;
}

std::unique_ptr<BspTree> BspTree::build(const Triangulation& mesh, std::string& error,
                                        const ToleranceSettings& tolerance, int depthLimit) {
  std::vector<BspPolygon> polygons;
  polygons.reserve(mesh.triangles().size());
  for (TriangleId t = 0; t < mesh.triangles().size(); t++)
    polygons.push_back(
        BspPolygon{{mesh.triangleVertex(t, 0), mesh.triangleVertex(t, 1), mesh.triangleVertex(t, 2)}, {t}});
  auto tree = build(polygons, error, tolerance, depthLimit);
  // Only the mesh's address is kept, so the tree does not own the mesh.
  if (tree) tree->triangulation_ = &mesh;
  return tree;
}

int BspTree::classifyPoint(const Point3& p) const {
  // A tree built from no polygons, or from degenerate ones alone, has a root without a plane.
  if (!root_ || !root_->plane) return kBspEmpty;
  return classify(*root_, p, tolerance_.tolerance.active());
}

std::unique_ptr<BspTree> Triangulation::buildBspTree() const {
  std::string error;
  // The error text is dropped here; a null result is the only sign that more than 7000 levels were
  // needed.
  return BspTree::build(*this, error, ToleranceSettings(), 7000);
}

}  // namespace qvd::CT_Geometry
