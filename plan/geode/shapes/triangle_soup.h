// A set of triangles given as triples of vertex indices.
#pragma once

#include "geode/math/array.h"
#include "geode/core/ref.h"
#include "geode/math/vector.h"

namespace geode {

class TriangleSoup : public Object {
 public:
  // nodes: the number of vertices; 0 means one more than the largest index.
  explicit TriangleSoup(Array<Vec3i> elements, int nodes = 0);

  const Array<Vec3i>& elements() const { return elements_; }
  int nodes() const { return nodes_; }

 private:
  Array<Vec3i> elements_;
  int nodes_;
};

}  // namespace geode
