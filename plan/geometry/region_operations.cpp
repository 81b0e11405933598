/*
 * Builds region operations from two exact primitives, splitting by winding depth and offsetting,
 * with contour direction deciding what adds and what cuts.
 */
#include "geometry/region_operations.h"

#include "geode/exact/offset.h"
#include "geode/exact/split.h"

namespace qvd {

geode::Nested<geode::CircleArc> union_arcs(const geode::Nested<geode::CircleArc>& arcs) {
  return geode::split_circle_arcs(arcs, 0);
}

geode::Nested<geode::CircleArc> subtract_arcs(const geode::Nested<geode::CircleArc>& a,
                                              const geode::Nested<geode::CircleArc>& b) {
  geode::Nested<geode::CircleArc> combined = b;
  // Must come before a is appended, so that only the contours of b change direction.
  geode::reverse_arcs(combined);
  combined.extend(a);
  return geode::split_circle_arcs(combined, 0);
}

geode::Nested<geode::CircleArc> round_trip_offset_arcs(const geode::Nested<geode::CircleArc>& region,
                                                       geode::real d) {
  return geode::offset_arcs(geode::offset_arcs(region, d), -d);
}

}  // namespace qvd
