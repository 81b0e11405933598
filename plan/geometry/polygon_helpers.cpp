/*
 * Implements orientation, nearest-point search, mapping, indexing and subdivision for runs of 2D
 * points. The functions keep no state; those that take a non-const reference change the caller's
 * data in place, and the others return their result.
 */
#include "geometry/polygon_helpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geode/shapes/polygon.h"
#include "geode/shapes/segment.h"

namespace qvd {

using geode::Array;
using geode::Nested;
using geode::RawArray;
using geode::real;
using geode::Vec2;

void orient_polygons_ccw(Nested<Vec2>& polygons) {
  // Reversing the points flips the sign of the area, so a polygon of zero area is left alone by
  // both orientation functions.
  for (const auto polygon : polygons)
    if (!polygon.empty() && geode::polygon_area(polygon) < 0)
      std::reverse(polygon.begin(), polygon.end());
}

void orient_polygons_cw(Nested<Vec2>& polygons) {
  for (const auto polygon : polygons)
    if (!polygon.empty() && geode::polygon_area(polygon) > 0)
      std::reverse(polygon.begin(), polygon.end());
}

void reverse_polygons(Nested<Vec2>& polygons) {
  for (const auto polygon : polygons) std::reverse(polygon.begin(), polygon.end());
}

void closest_point_on_polygon(const Vec2& point, RawArray<const Vec2> polygon, Vec2& best_point,
                              real& best_distance) {
  const int n = polygon.size();
  for (int i = 0; i < n; i++) {
    // Each point is joined to the one before it, and point 0 to the last, which closes the polygon
    // without a repeated point.
    const geode::Segment<Vec2> segment(polygon[i], polygon[i > 0 ? i - 1 : n - 1]);
    const real distance = geode::segment_point_distance(segment, point);
    if (distance < best_distance) {
      best_distance = distance;
      best_point = geode::segment_closest_point(segment, point).x;
    }
  }
}

Vec2 closest_point_on_polygons(const Vec2& point, const Nested<Vec2>& polygons) {
  const real nan = std::numeric_limits<real>::quiet_NaN();
  // The NaN start survives only if no segment beats the infinite distance. Both values carry over
  // from polygon to polygon, so the result is the best of all.
  Vec2 best_point(nan, nan);
  real best_distance = std::numeric_limits<real>::infinity();
  for (const auto polygon : polygons)
    closest_point_on_polygon(point, polygon, best_point, best_distance);
  return best_point;
}

Array<Vec2> transform_points(const geode::Matrix<real, 3>& matrix, RawArray<const Vec2> points) {
  Array<Vec2> result;
  result.reserve(points.size());
  for (const Vec2& p : points) {
    // For an affine matrix, with last row 0, 0, 1, w is 1 and the division changes nothing.
    const real w = matrix(2, 0) * p.x + matrix(2, 1) * p.y + matrix(2, 2);
    result.append(Vec2((matrix(0, 0) * p.x + matrix(0, 1) * p.y + matrix(0, 2)) / w,
                       (matrix(1, 0) * p.x + matrix(1, 1) * p.y + matrix(1, 2)) / w));
  }
  return result;
}

geode::Matrix<real, 3> box_fit_matrix(const geode::Box2& a, const geode::Box2& b) {
  if (a.empty() || b.empty()) return geode::Matrix<real, 3>::identity();
  const Vec2 size_a = a.sizes(), size_b = b.sizes();
  // The smaller ratio keeps both sides within b: fitting 4 x 2 into 8 x 8 gives ratios 2 and 4, so
  // s = 2 and the result is 8 x 4.
  const real s = std::min(size_b.y / size_a.y, size_b.x / size_a.x);
  const Vec2 ca = a.center(), cb = b.center();
  // The translation cancels the scaled centre of a, so ca maps to s * ca + cb - s * ca = cb.
  return geode::Matrix<real, 3>(s, 0, cb.x - s * ca.x,  //
                                0, s, cb.y - s * ca.y,  //
                                0, 0, 1);
}

std::pair<Array<Vec2>, Nested<int>> polygons_to_index_lists(const Nested<Vec2>& polygons,
                                                            bool closed) {
  std::pair<Array<Vec2>, Nested<int>> result;
  auto& [points, lists] = result;
  points = polygons.flat;
  for (int i = 0; i < polygons.size(); i++) {
    lists.append_empty();
    const int begin = polygons.offsets[i], end = polygons.offsets[i + 1];
    // Indices count through the shared point array: a closed triangle and square give 0, 1, 2, 0
    // and 3, 4, 5, 6, 3.
    for (int j = begin; j < end; j++) lists.append_to_back(j);
    if (closed && end > begin) lists.append_to_back(begin);
  }
  return result;
}

Nested<Vec2> polygons_from_index_lists(RawArray<const Vec2> points, const Nested<int>& lists) {
  Nested<Vec2> polygons;
  for (const auto list : lists) polygons.append(geode::polygon_from_index_list(points, list));
  return polygons;
}

Array<Vec2> subdivide_segment(const Vec2& a, const Vec2& b, real spacing) {
  Array<Vec2> points;
  if (std::abs(a.x - b.x) < 0.001 && std::abs(a.y - b.y) < 0.001) return points;
  const real length = magnitude(b - a);
  // A spacing of 0 or less (or NaN) would never reach b.
  if (!std::isfinite(length) || !(spacing > 0)) return points;
  if (spacing > length) return {a, b};
  const real r = spacing / length;
  // From 0 to 10 with spacing 5, r is 0.5: the points are 5 and 7.5, then the remaining 2.5 is
  // below the spacing and the loop ends, leaving 10 to be appended.
  Vec2 c = a;
  for (;;) {
    const Vec2 v = b - c;
    if (magnitude(v) < spacing) break;
    const Vec2 next = c + r * v;
    // Steps below the rounding of the coordinates no longer move the point.
    if (next == c) break;
    c = next;
    points.append(c);
  }
  points.append(b);
  return points;
}

Nested<Vec2> translate_polygons(Nested<Vec2> polygons, const Vec2& offset) {
  // Only the flat point array changes, so the offsets that divide it into polygons stay valid.
  for (Vec2& p : polygons.flat) p += offset;
  return polygons;
}

}  // namespace qvd
