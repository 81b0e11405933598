/*
 * Grows, joins and queries axis-aligned boxes by comparing coordinates axis by axis.
 */
#include "relief/bounding_box.h"

#include <algorithm>

namespace qvd::CT_Geometry {

namespace {
Point3 lower(const Point3& a, const Point3& b) {
  return Point3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}
Point3 upper(const Point3& a, const Point3& b) {
  return Point3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}
}  // namespace

BoundingBox::BoundingBox(const Point3& p, const Point3& q) : min(lower(p, q)), max(upper(p, q)), empty(false) {}

// The first point replaces both corners instead of being merged, since the stored ones are the
// origin or leftovers from before setEmpty().
void BoundingBox::extend(const Point3& p) {
  if (empty) {
    min = max = p;
    empty = false;
    return;
  }
  min = lower(min, p);
  max = upper(max, p);
}

Point3 BoundingBox::corner(int i) const {
  if (i < 0 || i > 7) return Point3();
  // Corner 5 is binary 101, so it takes min.x, max.y and min.z.
  return Point3(i & 4 ? min.x : max.x, i & 2 ? min.y : max.y, i & 1 ? min.z : max.z);
}

// Looks at min and max but not at the empty flag, so a caller that may hold an empty box has to
// check that flag itself.
bool BoundingBox::containsPoint(const Point3& p, const Tolerance& tolerance) const {
  const double t = tolerance.active();
  return min.x - t <= p.x && p.x <= max.x + t && min.y - t <= p.y && p.y <= max.y + t && min.z - t <= p.z &&
         p.z <= max.z + t;
}

bool BoundingBox::overlaps(const Point3& low, const Point3& high, const Tolerance& tolerance) const {
  const double t = tolerance.active();
  // The boxes are apart only if a gap wider than t separates them on some axis; touching boxes
  // overlap.
  return !(high.x < min.x - t || high.y < min.y - t || high.z < min.z - t || low.x > max.x + t ||
           low.y > max.y + t || low.z > max.z + t);
}

BoundingBox BoundingBox::unite(const BoundingBox& a, const BoundingBox& b) {
  if (a.empty) return b;
  if (b.empty) return a;
  BoundingBox result(lower(a.min, b.min), upper(a.max, b.max));
  return result;
}

}  // namespace qvd::CT_Geometry
