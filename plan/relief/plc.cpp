/*
 * Builds a polyline entity whose bounding box grows with each appended point.
 */
#include "relief/plc.h"

namespace qvd::CT_Geometry {

PLC::PLC() {
  setColour(0, 0, 0, 255);
  makeName();
}

size_t PLC::addPoint(const Point3& p) {
  points_.push_back(p);
  box_.extend(p);
  return points_.size();
}

}  // namespace qvd::CT_Geometry
