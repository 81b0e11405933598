// Straight-edged polygons: closed runs of 2D points.
#pragma once

#include "geode/math/nested.h"
#include "geode/math/vector.h"

namespace geode {

// Signed area of the closed polygon, positive counter-clockwise; 0 for fewer
// than three points.
inline real polygon_area(RawArray<const Vec2> polygon) {
  const int n = polygon.size();
  real twice = 0;
  for (int i = 0; i < n; i++) twice += cross(polygon[i], polygon[i + 1 == n ? 0 : i + 1]);
  return twice / 2;
}
// Sum of the signed areas of all polygons.
inline real polygon_area(const Nested<Vec2>& polygons) {
  real area = 0;
  for (const auto polygon : polygons) area += polygon_area(polygon);
  return area;
}

// The points named by the indices, in index order.
template<class TV> inline Array<TV> polygon_from_index_list(RawArray<const TV> points, RawArray<const int> indices) {
  Array<TV> polygon;
  polygon.reserve(indices.size());
  for (const int i : indices) polygon.append(points[i]);
  return polygon;
}
template<class TV> inline Array<TV> polygon_from_index_list(const Array<TV>& points, RawArray<const int> indices) {
  return polygon_from_index_list(points.raw(), indices);
}

}  // namespace geode
