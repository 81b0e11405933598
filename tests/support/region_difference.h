// Whether two regions are the same set, told by the exact region
// operations: what lies in one and not in the other, both ways, keeps no
// point deeper inside it than the rounding of the operations to their grids.
#pragma once

#include <algorithm>
#include <cmath>

#include "geode/exact/offset.h"
#include "geode/exact/split.h"
#include "geode/shapes/circle_arc.h"
#include "geometry/arc_transforms.h"

namespace qvd::testing {

// What lies in one region and not in the other, both ways, as one region.
inline geode::Nested<geode::CircleArc> symmetric_difference(const geode::Nested<geode::CircleArc>& a,
                                                            const geode::Nested<geode::CircleArc>& b) {
  geode::Nested<geode::CircleArc> ra = a, rb = b;
  geode::reverse_arcs(ra);
  geode::reverse_arcs(rb);
  return geode::concatenate(geode::split_circle_arcs(geode::concatenate(a, rb), 0),
                            geode::split_circle_arcs(geode::concatenate(b, ra), 0));
}

// The depth below which a difference is rounding: a hundred millionth of
// the regions' size (1 nm on a 100 mm layer), some tens of grid units of the
// operations, far below any drawn feature.
inline double rounding_depth(const geode::Nested<geode::CircleArc>& a, const geode::Nested<geode::CircleArc>& b) {
  geode::Box2 box = arcs_bounding_box(a);
  box.enlarge(arcs_bounding_box(b));
  if (box.empty()) return 0;
  return 1e-8 * std::max({box.max.x - box.min.x, box.max.y - box.min.y, 1e-3});
}

// The part of the difference deeper inside it than the rounding: empty when
// the regions are the same set.
inline geode::Nested<geode::CircleArc> deep_difference(const geode::Nested<geode::CircleArc>& a,
                                                       const geode::Nested<geode::CircleArc>& b) {
  const geode::Nested<geode::CircleArc> difference = symmetric_difference(a, b);
  if (difference.empty()) return difference;
  return geode::offset_arcs(difference, -rounding_depth(a, b));
}

}  // namespace qvd::testing
