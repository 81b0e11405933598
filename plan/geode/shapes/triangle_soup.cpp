/*
 * Takes over the index triples, rejects negative indices and checks the rest against a vertex
 * count that it derives when given 0.
 */
#include "geode/shapes/triangle_soup.h"

#include <algorithm>

namespace geode {

TriangleSoup::TriangleSoup(Array<Vec3i> elements, int nodes)
    : elements_(std::move(elements)), nodes_(nodes) {
  int largest = -1;
  for (const Vec3i& e : elements_) {
    GEODE_ASSERT(e.min() >= 0, "negative vertex index");
    largest = std::max(largest, e.max());
  }
  // With no triangles largest is still -1, so the count stays 0.
  if (nodes_ == 0) nodes_ = largest + 1;
  GEODE_ASSERT(largest < nodes_, "vertex index beyond the node count");
}

}  // namespace geode
