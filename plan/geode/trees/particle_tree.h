// A box tree over points, with nearest-point search.
#pragma once

#include <limits>

#include "geode/trees/box_tree.h"
#include "geode/math/tuple.h"

namespace geode {

template<class TV> class ParticleTree : public BoxTree<TV> {
 public:
  using T = typename TV::Scalar;

  ParticleTree(Array<TV> X, int leaf_size);

  const Array<TV>& X() const { return X_; }

  // The point nearest to the query among those at most max_distance away,
  // and its index; index -1 (and a NaN point) when there is none. Of equally
  // near points the first one the search meets wins. O(log n) on average.
  Tuple<TV, int> closest_point(const TV& query,
                               T max_distance = std::numeric_limits<T>::infinity()) const;

 private:
  static Array<Box<TV>> point_boxes(const Array<TV>& X);
  Array<TV> X_;
};

}  // namespace geode
