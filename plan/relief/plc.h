// A polyline entity: the cut of a mesh with one slicing plane.
#pragma once

#include <memory>
#include <vector>

#include "relief/entity.h"

namespace qvd::CT_Geometry {

class PlanarSlicer;

class PLC : public Entity {
 public:
  // Colour (0, 0, 0, 255), named "PLC_" and its id.
  PLC();

  int entityType() const override { return kPlc; }
  void makeName() override { setName("PLC_" + std::to_string(id())); }

  // Appends the point, grows the box; returns the new point count.
  size_t addPoint(const Point3& p);
  const std::vector<Point3>& points() const { return points_; }

  // Cuts the slicer's mesh with every plane and appends the polylines, plane
  // by plane along the axis, each named "Slice_" and its plane number.
  static Status sliceTriangulation(PlanarSlicer& slicer, std::vector<std::unique_ptr<PLC>>& out);

 private:
  std::vector<Point3> points_;
};

}  // namespace qvd::CT_Geometry
