// Small helpers on polygons: nested runs of 2D points.
#pragma once

#include <utility>

#include "geode/shapes/box.h"
#include "geode/math/matrix.h"
#include "geode/math/nested.h"
#include "geode/math/vector.h"

namespace qvd {

// Reverse every non-empty polygon of negative area (orient_polygons_ccw) or of
// positive area (orient_polygons_cw), in place.
void orient_polygons_ccw(geode::Nested<geode::Vec2>& polygons);
void orient_polygons_cw(geode::Nested<geode::Vec2>& polygons);
// Reverses the point order of every polygon in place; the polygons keep theirs.
void reverse_polygons(geode::Nested<geode::Vec2>& polygons);

// The closest point to point on the closed polygons; (NaN, NaN) when there
// are no points. Each polygon's segments are visited from the closing one
// (point 0 to the last point) on, and the first of equally close segments
// wins. A one-point polygon is the degenerate segment at its point. O(n).
geode::Vec2 closest_point_on_polygons(const geode::Vec2& point,
                                      const geode::Nested<geode::Vec2>& polygons);
// One polygon's step of that search: replaces best_point and best_distance
// when one of its segments is strictly closer.
void closest_point_on_polygon(const geode::Vec2& point, geode::RawArray<const geode::Vec2> polygon,
                              geode::Vec2& best_point, geode::real& best_distance);

// Each point (x, y) mapped to ((m0 x + m1 y + m2) / w, (m3 x + m4 y + m5) / w)
// with w = m6 x + m7 y + m8 (elements row by row).
geode::Array<geode::Vec2> transform_points(const geode::Matrix<geode::real, 3>& matrix,
                                           geode::RawArray<const geode::Vec2> points);
// The uniform scale about a's centre that fits a into b, followed by the move
// of a's centre onto b's; the identity when either box is empty.
geode::Matrix<geode::real, 3> box_fit_matrix(const geode::Box2& a, const geode::Box2& b);

// All polygons' points in order, and per polygon the list of its point
// indices; when closed each non-empty list repeats its first index at the end.
std::pair<geode::Array<geode::Vec2>, geode::Nested<int>> polygons_to_index_lists(
    const geode::Nested<geode::Vec2>& polygons, bool closed);
// Polygon i is the points named by list i, in list order.
geode::Nested<geode::Vec2> polygons_from_index_lists(geode::RawArray<const geode::Vec2> points,
                                                     const geode::Nested<int>& lists);

// Points from a towards b, a itself left out and b last. Each step is the
// remaining vector times spacing / |b - a|: the first step is spacing long and
// later ones shrink, so the points get denser towards b. Empty when a and b
// agree within 0.001 on both axes, when |b - a| is not finite, and when the
// spacing is not positive; [a, b] when the spacing exceeds |b - a|.
geode::Array<geode::Vec2> subdivide_segment(const geode::Vec2& a, const geode::Vec2& b,
                                            geode::real spacing);

// The polygons with every point moved by the offset, in the same shape.
geode::Nested<geode::Vec2> translate_polygons(geode::Nested<geode::Vec2> polygons,
                                              const geode::Vec2& offset);

}  // namespace qvd
