#include "geode/simplex_tree.h"

#include <cmath>

namespace geode {

Array<Box2> SimplexTree<Vec2, 1>::segment_boxes(const SegmentSoup& mesh, const Array<Vec2>& X) {
  Array<Box2> boxes;
  boxes.reserve(mesh.elements().size());
  for (const Vector<int, 2>& e : mesh.elements()) boxes.append(bounding_box(X[e.x], X[e.y]));
  return boxes;
}

SimplexTree<Vec2, 1>::SimplexTree(Ref<const SegmentSoup> mesh, Array<Vec2> X, int leaf_size)
    : BoxTree<Vec2>(segment_boxes(*mesh, X), leaf_size), mesh(mesh), X(std::move(X)) {}

// A segment counts when it straddles the ray's line (one end strictly above,
// the other at or below), so a vertex on the line is counted once.
bool SimplexTree<Vec2, 1>::inside(const Vec2& point) const {
  const real inf = std::numeric_limits<real>::infinity();
  bool odd = false;
  for_each_intersecting(Box2(point, Vec2(inf, point.y)), [&](int i) {
    const Segment<Vec2> s = simplex(i);
    if ((s.x0.y > point.y) == (s.x1.y > point.y)) return;
    const real t = (point.y - s.x0.y) / (s.x1.y - s.x0.y);
    if (s.x0.x + t * (s.x1.x - s.x0.x) > point.x) odd = !odd;
  });
  return odd;
}

Tuple<Vec2, int> SimplexTree<Vec2, 1>::closest_point(const Vec2& query, real max_distance) const {
  real bound = max_distance * max_distance;
  const int best = nearest(query, bound, [&](int i) {
    return segment_point_sqr_distance(simplex(i), query);
  });
  if (best >= 0) return Tuple<Vec2, int>(segment_closest_point(simplex(best), query).x, best);
  const real nan = std::numeric_limits<real>::quiet_NaN();
  return Tuple<Vec2, int>(Vec2(nan, nan), -1);
}

}  // namespace geode
