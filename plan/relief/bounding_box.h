// Axis-aligned box of the mesh geometry, with an empty flag.
#pragma once

#include "relief/point3.h"

namespace qvd::CT_Geometry {

struct BoundingBox {
  Point3 min, max;
  bool empty = true;  // no point received yet; min and max stay at (0, 0, 0)

  BoundingBox() = default;
  // The box spanned by two corners in any order.
  BoundingBox(const Point3& p, const Point3& q);
  explicit BoundingBox(const Point3& p) : min(p), max(p), empty(false) {}
  BoundingBox(double x0, double y0, double z0, double x1, double y1, double z1)
      : BoundingBox(Point3(x0, y0, z0), Point3(x1, y1, z1)) {}

  void setEmpty() { empty = true; }
  void extend(const Point3& p);
  // Corner i of 0..7: a set bit 2, 1, 0 picks min along x, y, z, else max;
  // corner 0 is max, corner 7 min, any other i (0, 0, 0).
  Point3 corner(int i) const;
  bool containsPoint(const Point3& p, const Tolerance& t = Tolerance()) const;
  bool overlaps(const Point3& low, const Point3& high, const Tolerance& t = Tolerance()) const;
  bool overlaps(const BoundingBox& other, const Tolerance& t = Tolerance()) const {
    return overlaps(other.min, other.max, t);
  }

  // An empty side gives the other box whatever it holds.
  static BoundingBox unite(const BoundingBox& a, const BoundingBox& b);
};

}  // namespace qvd::CT_Geometry
