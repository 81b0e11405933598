/*
 * Finds the nearest of a set of points by giving the box tree one box per point, in order, so
 * primitive numbers are point indices.
 */
#include "geode/trees/particle_tree.h"

#include <cmath>

namespace geode {

template<class TV> Array<Box<TV>> ParticleTree<TV>::point_boxes(const Array<TV>& X) {
  Array<Box<TV>> boxes;
  boxes.reserve(X.size());
  for (const TV& x : X) boxes.append(Box<TV>(x));
  return boxes;
}

// The base is initialised first, so point_boxes reads X before the move empties it into X_.
template<class TV>
ParticleTree<TV>::ParticleTree(Array<TV> X, int leaf_size)
    : BoxTree<TV>(point_boxes(X), leaf_size), X_(std::move(X)) {}

template<class TV>
Tuple<TV, int> ParticleTree<TV>::closest_point(const TV& query, T max_distance) const {
  // Squared to match the callback's distances; nearest lowers it as closer points turn up.
  T bound = max_distance * max_distance;
  const int best = this->nearest(query, bound, [&](int i) { return sqr_magnitude(X_[i] - query); });
  if (best >= 0) return Tuple<TV, int>(X_[best], best);
  TV nan;
  for (int i = 0; i < TV::m; i++) nan[i] = std::numeric_limits<T>::quiet_NaN();
  return Tuple<TV, int>(nan, -1);
}

template class ParticleTree<Vec2>;
template class ParticleTree<Vec3>;

}  // namespace geode
