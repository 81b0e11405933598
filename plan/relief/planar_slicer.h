// Cuts a triangulation with parallel planes and stitches the cut segments
// into polylines.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "relief/plc.h"
#include "relief/triangle_grid.h"
#include "relief/triangulation.h"

namespace qvd::CT_Geometry {

// The points x with normal . x = offset.
struct SlicePlane {
  double offset = 0;
  Vector3 normal;
};

struct Segment {
  Point3 first, second;
};

// The in-plane axes of a plane triangle: u = a x m, v = m x u and w the normal
// as given, with a = (0, 1, 0) when the normal is nearly along z, else (0, 0, 1).
Status planeBasis(const Vector3& normal, Vector3& u, Vector3& v, Vector3& w);
// The segment along which triangle a crosses triangle b; "No Intersection"
// when they do not cross or the cut is shorter than 1e-10.
Status intersectionSegment(const Point3 (&a)[3], const Point3 (&b)[3], Segment& segment);

class PlanarSlicer {
 public:
  // Stores the mesh (borrowed), the slicing direction and the plane count,
  // and builds the triangle grid.
  void init(const Triangulation& mesh, const Vector3& axis, int count);
  // count planes, one at the centre of each of count equal bins spanning the
  // model along the normalised axis, in ascending order.
  void computePlanes(std::vector<SlicePlane>& planes) const;
  // A triangle in the plane that covers the model: the fixed triangle
  // (-1000, -1000), (1000, -1000), (0, 1500) about the plane's foot, grown
  // where the model reaches beyond it.
  void planeTriangle(const SlicePlane& plane, Point3& p0, Point3& p1, Point3& p2) const;
  // Stitches the segments into polylines (all of them; with closedOnly only
  // those whose ends meet); consumes the list.
  Status buildChains(std::vector<Segment>& segments, std::vector<std::unique_ptr<PLC>>& out, bool closedOnly);
  void release();

  const Triangulation* mesh() const { return mesh_; }
  const TriangleGrid* grid() const { return grid_ ? &*grid_ : nullptr; }

 private:
  friend class PLC;

  const Triangulation* mesh_ = nullptr;
  Vector3 axis_;
  int count_ = 0;
  std::optional<TriangleGrid> grid_;
};

}  // namespace qvd::CT_Geometry
