#include "geometry/region_operations.h"

#include "geode/split.h"

namespace qvd {

geode::Nested<geode::CircleArc> subtract_arcs(const geode::Nested<geode::CircleArc>& a,
                                              const geode::Nested<geode::CircleArc>& b) {
  geode::Nested<geode::CircleArc> combined = b;
  geode::reverse_arcs(combined);
  combined.extend(a);
  return geode::split_circle_arcs(combined, 0);
}

}  // namespace qvd
