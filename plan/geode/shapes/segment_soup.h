// A set of segments given as pairs of vertex indices.
#pragma once

#include "geode/math/array.h"
#include "geode/core/ref.h"
#include "geode/math/vector.h"

namespace geode {

class SegmentSoup : public Object {
 public:
  // nodes: the number of vertices; 0 means one more than the largest index.
  explicit SegmentSoup(Array<Vector<int, 2>> elements, int nodes = 0);

  const Array<Vector<int, 2>>& elements() const { return elements_; }
  int nodes() const { return nodes_; }

 private:
  Array<Vector<int, 2>> elements_;
  int nodes_;
};

}  // namespace geode
