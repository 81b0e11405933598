/*
 * Answers inside, nearest-point and ray queries on segment and triangle meshes through the box
 * tree that each mesh tree derives from. The constructors give the base one box per simplex in
 * element order, so a primitive number from the tree is also the element index in the results. Ray
 * queries on triangles go through walk, whose callback returns the ray limit for the rest of the
 * search and so lets it continue, shorten or stop.
 */
#include "geode/simplex_tree.h"

#include <algorithm>
#include <cmath>

namespace geode {

template<class TV>
Array<Box<TV>> SimplexTree<TV, 1>::segment_boxes(const SegmentSoup& mesh, const Array<TV>& X) {
  Array<Box<TV>> boxes;
  boxes.reserve(mesh.elements().size());
  for (const Vector<int, 2>& e : mesh.elements()) boxes.append(bounding_box(X[e.x], X[e.y]));
  return boxes;
}

// The base is built before the members, so segment_boxes reads the parameter X before it is moved
// from.
template<class TV>
SimplexTree<TV, 1>::SimplexTree(Ref<const SegmentSoup> mesh, Array<TV> X, int leaf_size)
    : BoxTree<TV>(segment_boxes(*mesh, X), leaf_size), mesh(mesh), X(std::move(X)) {}

// A segment counts when it straddles the ray's line (one end strictly above,
// the other at or below), so a vertex on the line is counted once.
template<> bool SimplexTree<Vec2, 1>::inside(const Vec2& point) const {
  const real inf = std::numeric_limits<real>::infinity();
  bool odd = false;
  // The query box has no height and runs from the point towards +x, so segments wholly to the left
  // are not fetched.
  for_each_intersecting(Box2(point, Vec2(inf, point.y)), [&](int i) {
    const Segment<Vec2> s = simplex(i);
    // Horizontal segments drop out here too, which keeps the divisor below from being zero. For
    // the point (1, 1) and a segment from (0, 0) to (4, 2), t is 0.5 and the crossing at x = 2
    // flips the parity.
    if ((s.x0.y > point.y) == (s.x1.y > point.y)) return;
    const real t = (point.y - s.x0.y) / (s.x1.y - s.x0.y);
    if (s.x0.x + t * (s.x1.x - s.x0.x) > point.x) odd = !odd;
  });
  return odd;
}

template<class TV>
Tuple<TV, int> SimplexTree<TV, 1>::closest_point(const TV& query, T max_distance) const {
  // The default infinite distance stays infinite when squared, so it sets no limit.
  T bound = max_distance * max_distance;
  const int best = this->nearest(query, bound, [&](int i) {
    return segment_point_sqr_distance(simplex(i), query);
  });
  if (best >= 0) return Tuple<TV, int>(segment_closest_point(simplex(best), query).x, best);
  TV nan;
  for (int i = 0; i < TV::m; i++) nan[i] = std::numeric_limits<T>::quiet_NaN();
  return Tuple<TV, int>(nan, -1);
}

template class SimplexTree<Vec2, 1>;
template class SimplexTree<Vec3, 1>;

Array<Box3> SimplexTree<Vec3, 2>::triangle_boxes(const TriangleSoup& mesh, const Array<Vec3>& X) {
  Array<Box3> boxes;
  boxes.reserve(mesh.elements().size());
  for (const Vec3i& t : mesh.elements()) boxes.append(bounding_box(X[t.x], X[t.y], X[t.z]));
  return boxes;
}

SimplexTree<Vec3, 2>::SimplexTree(Ref<const TriangleSoup> mesh, Array<Vec3> X, int leaf_size)
    : BoxTree<Vec3>(triangle_boxes(*mesh, X), leaf_size), mesh(mesh), X(std::move(X)) {}

namespace {

// Where the ray enters the box grown by thickness, within [0, limit] (slab
// test). A direction component of 0 gives infinite slab parameters, or NaN
// for a start on the slab's side, which max and min pass over.
inline bool ray_enters(const Box3& box, real thickness, const Ray<Vec3>& ray, const Vec3& inverse,
                       real limit, real& entry) {
  // With lo at 0, a start inside the box enters at 0 and a box behind the ray is missed.
  real lo = 0, hi = limit;
  for (int i = 0; i < 3; i++) {
    real t0 = (box.min[i] - thickness - ray.start[i]) * inverse[i];
    real t1 = (box.max[i] + thickness - ray.start[i]) * inverse[i];
    if (t0 > t1) std::swap(t0, t1);
    // The running value must come first: std::max and std::min return their first argument when a
    // comparison with NaN is false.
    lo = std::max(lo, t0);
    hi = std::min(hi, t1);
  }
  entry = lo;
  return lo <= hi;
}

}  // namespace

template<class F>
void SimplexTree<Vec3, 2>::walk(const Ray<Vec3>& ray, real thickness, F&& visit) const {
  if (size() == 0) return;
  const Vec3 inverse(1 / ray.direction.x, 1 / ray.direction.y, 1 / ray.direction.z);
  real limit = ray.t_max, entry;
  if (!ray_enters(box(root()), thickness, ray, inverse, limit, entry)) return;
  // One pending sibling per level at most; median splits keep the depth at
  // log2(size / leaf size) + 1, below 32 for any int size.
  struct Pending {
    int node;
    real entry;
  };
  Pending stack[64];
  int depth = 0;
  stack[depth++] = Pending{root(), entry};
  while (depth) {
    const Pending top = stack[--depth];
    // The limit may have dropped since the push. Equality passes, so a triangle tied with the best
    // hit is still tested.
    if (top.entry > limit) continue;
    if (is_leaf(top.node)) {
      for (const int prim : prims(top.node)) limit = visit(prim, limit);
      continue;
    }
    const Vector<int, 2> c = children(top.node);
    real ta, tb;
    const bool a = ray_enters(box(c.x), thickness, ray, inverse, limit, ta);
    const bool b = ray_enters(box(c.y), thickness, ray, inverse, limit, tb);
    if (a && b) {
      // The farther child is pushed first, so the nearer one is searched next and may lower the
      // limit enough to skip the other.
      const bool b_first = tb < ta;
      stack[depth++] = b_first ? Pending{c.x, ta} : Pending{c.y, tb};
      stack[depth++] = b_first ? Pending{c.y, tb} : Pending{c.x, ta};
    } else if (a) {
      stack[depth++] = Pending{c.x, ta};
    } else if (b) {
      stack[depth++] = Pending{c.y, tb};
    }
  }
}

Array<Tuple<real, int>> SimplexTree<Vec3, 2>::intersections(const Ray<Vec3>& ray, real thickness) const {
  Array<Tuple<real, int>> hits;
  walk(ray, thickness, [&](int i, real limit) {
    real t;
    const Vec3i v = mesh->elements()[i];
    if (ray_triangle_intersection(ray, X[v.x], X[v.y], X[v.z], thickness, t)) hits.append(Tuple<real, int>(t, i));
    return limit;
  });
  std::sort(hits.begin(), hits.end(), [](const Tuple<real, int>& a, const Tuple<real, int>& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  return hits;
}

// Each better hit lowers the limit to its t, which prunes boxes entered later. Equal t goes to the
// lower index, and no hit leaves infinity and -1.
Tuple<real, int> SimplexTree<Vec3, 2>::first_intersection(const Ray<Vec3>& ray, real thickness) const {
  Tuple<real, int> best(std::numeric_limits<real>::infinity(), -1);
  Ray<Vec3> shortened = ray;
  walk(ray, thickness, [&](int i, real limit) {
    real t;
    shortened.t_max = limit;
    const Vec3i v = mesh->elements()[i];
    if (ray_triangle_intersection(shortened, X[v.x], X[v.y], X[v.z], thickness, t) &&
        (t < best.x || (t == best.x && i < best.y))) {
      best = Tuple<real, int>(t, i);
      return t;
    }
    return limit;
  });
  return best;
}

namespace {

// Ray directions for the parity test, spread over the sphere and parallel to
// no axis or diagonal plane (Fibonacci points).
Vec3 parity_direction(int k) {
  // As 7 and 17 share no divisor, 17 successive k give 17 different heights between 0.9 and -0.9;
  // k = 0 gives 0.9 - 1.8 * 3 / 16 = 0.5625. The choice of r makes the length 1.
  const real golden = 2.399963229728653, z = 0.9 - 1.8 * ((k * 7 + 3) % 17) / 16.0;
  const real r = std::sqrt(1 - z * z), angle = 0.4142135623730951 + golden * k;
  return Vec3(r * std::cos(angle), r * std::sin(angle), z);
}

}  // namespace

// Counts crossings along a ray, an odd number meaning inside. A ray that passes too near an edge
// or lies in a triangle's plane is given up, and the next direction counts afresh.
bool SimplexTree<Vec3, 2>::inside(const Vec3& point) const {
  const real margin = 1e-9;
  bool odd = false;
  for (int attempt = 0; attempt < 32; attempt++) {
    const Ray<Vec3> ray(point, parity_direction(attempt));
    odd = false;
    bool clean = true;
    walk(ray, 0, [&](int i, real limit) {
      const Triangle<Vec3> t = simplex(i);
      const Vec3 e1 = t.x1 - t.x0, e2 = t.x2 - t.x0;
      const Vec3 p = cross(ray.direction, e2);
      const real det = dot(e1, p);
      // Scaling by the edge lengths makes the cut-off independent of the triangle's size.
      if (std::abs(det) <= margin * magnitude(e1) * magnitude(e2)) {
        // Along the triangle's plane: only a worry when the ray lies in it.
        if (std::abs(dot(ray.start - t.x0, t.n)) <= margin * magnitude(e1)) clean = false;
        return limit;
      }
      const Vec3 s = ray.start - t.x0, q = cross(s, e1);
      const real u = dot(s, p) / det, v = dot(ray.direction, q) / det, crossing = dot(e2, q) / det;
      if (crossing < 0 || u < -margin || v < -margin || u + v > 1 + margin) return limit;
      // A crossing on a shared edge could count for both neighbours or for neither. So u = 0.3, v
      // = 0.2 flips the parity, while u = 0, v = 0.4 spoils the ray.
      if (u <= margin || v <= margin || u + v >= 1 - margin) clean = false;
      else odd = !odd;
      // Entries are at least 0, so a limit of -1 makes walk discard all pending nodes.
      return clean ? limit : real(-1);
    });
    if (clean) return odd;
  }
  return odd;
}

Tuple<Vec3, int> SimplexTree<Vec3, 2>::closest_point(const Vec3& query, real max_distance) const {
  real bound = max_distance * max_distance;
  const int best = nearest(query, bound, [&](int i) {
    return sqr_magnitude(query - simplex(i).closest_point(query).x);
  });
  // The search keeps only the index and squared distance, so the point is computed again for the
  // winner.
  if (best >= 0) return Tuple<Vec3, int>(simplex(best).closest_point(query).x, best);
  const real nan = std::numeric_limits<real>::quiet_NaN();
  return Tuple<Vec3, int>(Vec3(nan, nan, nan), -1);
}

}  // namespace geode
