// Cuts the placed model with equally spaced planes along one axis and turns
// every cut into integer 2-D paths, one ReliefLayer per plane.
#pragma once

#include <cstdint>
#include <vector>

#include "relief/bounding_box.h"
#include "relief/plc.h"
#include "relief/relief_layer.h"
#include "relief/triangulation.h"

namespace qvd {

class ReliefSettings;

// Integer units: one model unit is `precision` units; millimetres are
// X * modelScale / precision.
struct ReliefGrid {
  float modelScale = 0;
  int32_t precision = 0;

  ReliefGrid() = default;
  // precision = 100000 / 10^d, with d the decimal digits of the largest whole
  // coordinate of the box's maximum corner; 0 from 1,000,000 on.
  ReliefGrid(const ReliefSettings& settings, const CT_Geometry::BoundingBox& bounds);
};

// trunc toward zero into 32 bits; std::range_error for values outside (and
// NaN), so that oversized models fail with a message instead of overflowing.
int32_t trunc32(double value);

class ReliefSlicer {
 public:
  ReliefSlicer() { reset(); }
  // The mesh is borrowed. The step is the settings' step-down.
  ReliefSlicer(const CT_Geometry::Triangulation& mesh, const CT_Geometry::Vector3& axis,
               const ReliefSettings& settings);

  void reset();
  // levelCount = max(2, trunc(H / step + 0.95)) and step = min(c / n, c) with
  // c = H - 0.004, H the scaled model height along the axis (single precision).
  void recomputeLevels();
  // One layer per cutting plane that meets the model, in order along the
  // axis, named after the plane.
  void slice();
  // Appends the polyline's points, measured from the minimum corner in
  // integer units, to path.
  void projectSlice(const CT_Geometry::PLC& polyline, ClipperLib::Path& path) const;

  CT_Geometry::Vector3 axis;
  std::vector<ReliefLayer> slices;
  const CT_Geometry::Triangulation* mesh = nullptr;
  float step = 0;
  int levelCount = 0;
  CT_Geometry::BoundingBox bounds;
  CT_Geometry::Point3 minCorner, maxCorner;
  ReliefGrid grid;

 private:
  // 0, 1 or 2 for a unit axis, -1 otherwise.
  int axisIndex() const;
};

}  // namespace qvd
