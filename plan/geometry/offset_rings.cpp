/*
 * Offsets a region once and orders the resulting contours from the inside out, going to the
 * nearest ready contour each time. The arcs are flattened to polylines, nested by
 * make_nesting_infos, picked greedily through one point tree per contour and fitted with arcs
 * again. The polylines, nesting records, trees and uncut counts share one index per contour.
 */
#include "geometry/offset_rings.h"

#include <cmath>
#include <limits>

#include "geode/exact/offset.h"
#include "geode/trees/particle_tree.h"
#include "geometry/arc_fitting.h"
#include "geometry/nesting_info.h"
#include "geometry/polygon_helpers.h"

namespace qvd {

using geode::Array;
using geode::CircleArc;
using geode::Nested;
using geode::real;
using geode::Vec2;

Nested<CircleArc> offset_rings(const Nested<CircleArc>& region, real d, real c, Nested<CircleArc>* swept) {
  const Nested<CircleArc> offset = geode::offset_arcs(region, d);
  if (swept) {
    // The sign turns the second offset against the first: d = 2 and c = 0.5 offset back by -2.05.
    const real sign = d > 0 ? -1 : d < 0 ? 1 : -0.0;
    *swept = geode::offset_arcs(offset, sign * (std::abs(d) + 0.1 * c));
  }
  const Nested<Vec2> polylines = arcs_to_polylines(offset, true, c / 3);
  const auto [points, lists] = polygons_to_index_lists(polylines, true);
  const Array<geode::Ref<NestingInfo>> infos = make_nesting_infos(lists, points);

  // Per path a tree over its points (without the repeated start) and the
  // number of paths inside it still to cut; it is ready when none are left.
  const int n = polylines.size();
  Array<geode::Ref<geode::ParticleTree<Vec2>>> trees;
  Array<int> uncut(n), ready;
  for (int i = 0; i < n; i++) {
    const auto ring = polylines[i];
    trees.append(geode::new_<geode::ParticleTree<Vec2>>(Array<Vec2>(ring.slice(0, ring.size() - 1)), 8));
    uncut[i] = infos[i]->children.size();
    if (!uncut[i]) ready.append(i);
  }

  Nested<Vec2> ordered;
  Vec2 position(0, 0);
  while (!ready.empty()) {
    real best = std::numeric_limits<real>::infinity();
    int chosen = -1, start = -1;
    for (int r = 0; r < ready.size(); r++) {
      // Passing best limits the search to points that can still win; a negative index means this
      // contour has none.
      const auto nearest = trees[ready[r]]->closest_point(position, best);
      if (nearest.y < 0) continue;
      const real distance = magnitude(nearest.x - position);
      if (distance < best) {
        best = distance;
        chosen = r;
        start = nearest.y;
      }
    }
    GEODE_ASSERT(chosen >= 0, "a ready path has no nearest point");
    const int t = ready[chosen];
    const Array<Vec2>& ring = trees[t]->X();
    ordered.append_empty();
    // Running j up to the size itself repeats the start: 4 points from start 2 give 2, 3, 0, 1, 2.
    for (int j = 0; j <= ring.size(); j++) ordered.append_to_back(ring[(start + j) % ring.size()]);
    position = ring[start];
    const int parent = infos[t]->parent;
    // The parent is appended at the end, so chosen still names the finished contour when it is
    // removed below.
    if (parent >= 0 && --uncut[parent] == 0) ready.append(parent);
    ready.remove_index(chosen);
  }
  return fit_arc_contours(ordered, 2 * c / 3, false);
}

}  // namespace qvd
